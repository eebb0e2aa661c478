// The naming card as people use it: typed at a keyboard (SDL text input and
// key events) and tapped on the letter grid with a finger, in the real game
// scene in an offscreen window. What counts is what the store keeps.
#include <cstring>

#include "app/PlayFeelFixture.h"
#include "level/Family.h"
#include "level/NamingCard.h"
#include "level/PrefKeys.h"

namespace bt {
namespace {

class NamingCardPlay : public PlayFeel {
 protected:
  void typeText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId();
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  GameObject* buttonNamed(const std::string& name) {
    for (Button* b : game->world().findObjectsOfType<Button>()) {
      if (b->gameObject().name() == name) return &b->gameObject();
    }
    ADD_FAILURE() << "no button " << name;
    return nullptr;
  }
  std::vector<Step> tapButton(const std::string& name) {
    auto at = std::make_shared<glm::vec2>();
    return {act([=, this] {
              if (GameObject* b = buttonNamed(name)) *at = centreOf(*b);
              touch(SDL_FINGERDOWN, 7, *at);
            }),
            waitFrames(2), act([=, this] { touch(SDL_FINGERUP, 7, *at); }), waitFrames(2)};
  }
  NamingCard* card() { return gm() ? gm()->Naming.get() : nullptr; }
  // The level won as far as the success panel's turn: the card comes instead.
  std::vector<Step> reachTheCard() {
    auto s = takeControl();
    s.push_back(act([this] { gm()->ShowSuccessBox(); }));
    s.push_back(waitUntil([this] { return card() && card()->isOpen(); }));
    s.push_back(waitFrames(3));
    return s;
  }
  PrefStore& prefs() { return *game->world().service<PrefStore>(); }
  bool successShown() { return gm()->SuccessBox.get() && gm()->SuccessBox->gameObject().activeInHierarchy(); }
};

TEST_F(NamingCardPlay, TheKidsAreNamedAtTheKeyboard) {
  open("MainScene", {{"Level", 6}, {"SavedLevel", 6}});
  auto s = reachTheCard();
  s.push_back(act([this] { ASSERT_EQ(card()->names(), (std::vector<std::string>{"Pip", "Moss"})); }));
  // Each key held for a couple of frames, as fingers on keys do.
  for (int i = 0; i < 3; ++i) {
    s.push_back(act([this] { key(SDL_SCANCODE_BACKSPACE, true); }));
    s.push_back(waitFrames(2));
    s.push_back(act([this] { key(SDL_SCANCODE_BACKSPACE, false); }));
    s.push_back(waitFrames(2));
  }
  // Bytes that are no UTF-8 are dropped, and the rest is kept as typed.
  s.push_back(act([this] { typeText("  Zo\xc3\xab\xff"); }));
  s.push_back(waitFrames(2));
  s.push_back(act([this] {
    EXPECT_EQ(card()->names()[0], "Zoë");
    tap(SDL_SCANCODE_TAB);
  }));
  s.push_back(waitFrames(2));
  // Space types on this card; the name stops at its length.
  s.push_back(act([this] {
    tap(SDL_SCANCODE_SPACE);
    typeText(" ");
    typeText("Bramble berry pie");
  }));
  s.push_back(waitFrames(2));
  s.push_back(act([this] {
    EXPECT_TRUE(card()->isOpen()) << "Space pressed nothing";
    EXPECT_EQ(card()->names()[1], "Moss Bramble ber");
    // A name at its length takes no more; a letter key is a letter here, not a shortcut (N: level selection).
    key(SDL_SCANCODE_BACKSPACE, true);
  }));
  s.push_back(waitFrames(2));
  s.push_back(act([this] {
    key(SDL_SCANCODE_BACKSPACE, false);
    key(SDL_SCANCODE_N, true);
    typeText("n");
  }));
  s.push_back(waitFrames(3));
  s.push_back(act([this] {
    key(SDL_SCANCODE_N, false);
    EXPECT_EQ(game->world().currentScene(), "MainScene");
    EXPECT_EQ(card()->names()[1], "Moss Bramble ben");
    tap(SDL_SCANCODE_RETURN);
  }));
  s.push_back(waitUntil([this] { return successShown(); }));
  s.push_back(act([this] {
    EXPECT_EQ(family::name(prefs(), family::Member::Kid0), "Zoë");
    EXPECT_EQ(family::name(prefs(), family::Member::Kid1), "Moss Bramble ben");
    EXPECT_EQ(prefs().getInt(keys::FamilyNamedKids), 1);
  }));
  play(s);
}

TEST_F(NamingCardPlay, TheMateIsNamedByTouch) {
  open("MainScene", {{"Level", 3}, {"SavedLevel", 3}});
  auto s = reachTheCard();
  auto offered = std::make_shared<std::string>();
  s.push_back(act([this] { ASSERT_EQ(card()->names(), std::vector<std::string>{"Clover"}); }));
  append(s, tapButton("NameRandom0"));
  s.push_back(act([this, offered] {
    *offered = card()->names()[0];
    EXPECT_NE(*offered, "Clover");
    const auto list = family::nameList();
    EXPECT_NE(std::find(list.begin(), list.end(), *offered), list.end()) << *offered;
  }));
  for (int i = 0; i < int(family::kMaxNameLength); ++i) append(s, tapButton("KeyDelete"));
  // Capital at the start and after a space, small letters elsewhere.
  for (const char* key : {"KeyK", "KeyI", "KeyT", "KeySpace", "KeyO"}) append(s, tapButton(key));
  s.push_back(act([this] { EXPECT_EQ(card()->names()[0], "Kit O"); }));
  append(s, tapButton("NamingOK"));
  s.push_back(waitUntil([this] { return successShown(); }));
  s.push_back(act([this] {
    EXPECT_EQ(family::name(prefs(), family::Member::Mate), "Kit O");
    EXPECT_EQ(prefs().getInt(keys::FamilyNamedMate), 1);
    // Asked once: the next win of this level goes straight on.
    gm()->SuccessBox->gameObject().setActive(false);
    gm()->ShowSuccessBox();
    EXPECT_FALSE(card()->isOpen());
  }));
  play(s);
}

}  // namespace
}  // namespace bt
