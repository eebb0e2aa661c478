// Every panel and control of the real scenes on a phone held sideways (844 x 390,
// the page's CSS pixels, which the game sees as its window's pixels): each
// target at least 44 px each way and 8 px from its neighbours, judged through
// the rects the trace reports, with the banner the game shows beside the panel.
// At the window sizes people use, panels stay whole on the screen with no text
// under a button, and during play the middle of the view is left to the rabbit.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/services/LocalServices.h"
#include "platform/services/ServiceScreen.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

constexpr Vec2 kPhone{844, 390};
constexpr float kTarget = 44.0f;
constexpr float kGap = 8.0f;
const Vec2 kSizes[] = {{640, 360}, {844, 390}, {1280, 720}, {1920, 1080}};

std::string str(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
  return s.str();
}
std::string str(Vec2 v) { return std::to_string(int(v.x)) + "x" + std::to_string(int(v.y)); }

// How far apart two rects are (the larger of the two axis gaps); negative when they overlap.
float gap(const Rect& a, const Rect& b) {
  return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}
bool within(const Rect& inner, const Rect& outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

// Targets too small or too close, as readable lines.
template <class T>
std::vector<std::string> targetFaults(const std::vector<T>& targets) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Rect& a = targets[i].rect;
    if (a.w < kTarget || a.h < kTarget) out.push_back(targets[i].name + " is " + str(a));
    for (std::size_t j = i + 1; j < targets.size(); ++j) {
      const float g = gap(a, targets[j].rect);
      if (g < kGap) out.push_back(targets[i].name + " and " + targets[j].name + " are " + std::to_string(g) + " px apart");
    }
  }
  return out;
}

struct Named {
  std::string name;
  Rect rect;
};

struct SceneWorld : ServicedWorld {
  SceneWorld() : ServicedWorld("bt-touch-targets") {}

  GameObject* find(const std::string& name, const char* under = nullptr) {
    for (GameObject* o : world->objects()) {
      if (o->name() != name) continue;
      if (!under) return o;
      for (Transform* t = o->transform().parent(); t; t = t->parent()) {
        if (t->gameObject().name() == under) return o;
      }
    }
    ADD_FAILURE() << "no object " << name << (under ? std::string(" under ") + under : "");
    return nullptr;
  }
  // Switches the object on with every parent it needs; gives back what to switch off again.
  static std::vector<GameObject*> reveal(GameObject& o) {
    std::vector<GameObject*> switched;
    for (Transform* t = &o.transform(); t; t = t->parent()) {
      if (!t->gameObject().activeSelf()) {
        t->gameObject().setActive(true);
        switched.push_back(&t->gameObject());
      }
    }
    return switched;
  }
  static void undo(const std::vector<GameObject*>& switched) {
    for (auto it = switched.rbegin(); it != switched.rend(); ++it) (*it)->setActive(false);
  }
  // The two banners the game puts at the top right, loaded and hidden.
  std::vector<std::shared_ptr<BannerView>> loadBanners() {
    auto& ads = world->service<LocalServices>()->ads();
    std::vector<std::shared_ptr<BannerView>> out{
        ads.createBannerView("small", AdSize::Banner(), AdPosition::TopRight),
        ads.createBannerView("large", AdSize::MediumRectangle(), AdPosition::TopRight)};
    for (auto& b : out) {
      b->loadAd({});
      b->hide();
    }
    for (int i = 0; i < 180 && !(out[0]->isLoaded() && out[1]->isLoaded()); ++i) frames(1);
    EXPECT_TRUE(out[0]->isLoaded() && out[1]->isLoaded());
    return out;
  }
};

// ---------------------------------------------------------------- panels

// Every panel of a scene, with what the game shows beside it: the small
// banner stays up through menus and play; the large one comes with the
// settings, pause and the end of a level.
struct PanelCase {
  const char* panel;  // the object marked as a panel
  bool large = false;
  const char* show = nullptr;  // an inner part shown in place of ...
  const char* hide = nullptr;  // ... this one
};

struct SceneCase {
  const char* scene;
  std::vector<PanelCase> panels;
  const char* answer = nullptr;  // the button that closes what the scene opens by itself
};

const SceneCase kScenes[] = {
    {"MainMenu",
     {{"MainCanvas", false, "PrivacyButton"},  // shown to those who must be offered the consent form
      {"ExitCanvas"},
      {"SettingCanvas", true},
      {"SettingCanvas", true, "OptionsCard", "SettingCanvasCard"},
      {"SettingCanvas", true, "ControlsCard", "SettingCanvasCard"},
      {"NotAvailablePopup"},
      {"RewardsPanel"},
      {"RewardCollectedPanel"},
      {"AwardsPanel"},
      {"JournalPanel"},
      {"FamilyPage"},
      {"MenuNamingBox"}},
     "RewardsLater"},
    {"InAppPurchase",
     {{"MainCanvas"}, {"NotCoinCanvas"}, {"GetCoinsPopup"}, {"NotAvailPopup"}, {"CollectedPopup"}}},
    {"LevelSelector", {{"ModePanel"}, {"LevelPanel"}}},
    {"MainScene",
     {{"InfoBox"},
      {"PauseBox", true},
      {"SettingBox", true},
      {"SettingBox", true, "OptionsCard", "SettingBoxCard"},
      {"SettingBox", true, "ControlsCard", "SettingBoxCard"},
      {"SuccessBox", true},
      {"FailedBox"},
      {"SkipBox"},
      {"ModeBox", true},
      {"RateBox", true},
      {"RateBox", true, "FeedbackPanel", "StarPanel"},
      {"VideoNotAvailable"},
      {"TutorialPanel"},
      {"NamingBox"}}},
};

struct PanelTargets : ::testing::TestWithParam<SceneCase>, SceneWorld {};

TEST_P(PanelTargets, EveryButtonIsBigAndApartOnAPhoneAndEveryPanelFitsTheWindow) {
  const SceneCase& c = GetParam();
  prefs.setInt(keys::Level, 0);
  prefs.setInt(keys::ModeLock, 1);  // the free mode card is a button too
  ASSERT_TRUE(world->loadSceneNow(c.scene));
  frames(60);
  if (c.answer) {
    GameObject* b = find(c.answer);
    ASSERT_TRUE(b && b->activeInHierarchy() && ui->tap(*b)) << c.answer;
  }
  auto banners = loadBanners();

  // The table names every panel of the scene.
  std::set<std::string> listed;
  for (const PanelCase& p : c.panels) listed.insert(p.panel);
  for (UiPanel* p : world->findObjectsOfType<UiPanel>(true)) {
    const std::string& name = p->gameObject().name();
    EXPECT_TRUE(listed.count(name)) << name << " is a panel of " << c.scene << " the table leaves out";
  }

  for (const PanelCase& p : c.panels) {
    SCOPED_TRACE(std::string(p.panel) + (p.show ? std::string(" / ") + p.show : ""));
    GameObject* root = find(p.panel);
    if (!root) continue;
    auto switched = reveal(*root);
    GameObject* swapOut = p.hide ? find(p.hide, p.panel) : nullptr;
    std::vector<GameObject*> swapped;
    if (p.show) swapped = reveal(*find(p.show, p.panel));
    if (swapOut) swapOut->setActive(false);

    // Which of its buttons a person can press now, and where they are.
    auto shown = [&]() -> std::optional<UiSystem::ShownPanel> {
      frames(1);
      for (const auto& s : ui->shownPanels()) {
        if (s.name == p.panel) return s;
      }
      return std::nullopt;
    };

    // On the phone, with no banner, the small one and (where the game shows it) the large one.
    screen.size = kPhone;
    for (int b = -1; b < (p.large ? 2 : 1); ++b) {
      for (int i = 0; i < 2; ++i) i == b ? banners[i]->show() : banners[i]->hide();
      const auto s = shown();
      ASSERT_TRUE(s) << "not shown";
      EXPECT_FALSE(s->buttons.empty()) << "nothing to press";
      std::vector<Named> buttons;
      for (const auto& btn : s->buttons) buttons.push_back({btn.name, btn.rect});
      for (const std::string& f : targetFaults(buttons)) {
        ADD_FAILURE() << (b < 0 ? "without a banner" : b == 0 ? "beside the small banner" : "beside the large banner")
                      << ": " << f;
      }
    }
    for (auto& banner : banners) banner->hide();

    // At every size: buttons and texts on the screen, no button over another or over a text not its own.
    for (const Vec2 size : kSizes) {
      screen.size = size;
      const auto s = shown();
      ASSERT_TRUE(s);
      const Rect whole{0, 0, size.x, size.y};
      for (const auto& btn : s->buttons) {
        EXPECT_TRUE(within(btn.rect, whole)) << "at " << str(size) << " " << btn.name << " " << str(btn.rect) << " is cut off";
        for (const auto& other : s->buttons) {
          if (&other != &btn && !within(other.rect, btn.rect) && !within(btn.rect, other.rect)) {
            EXPECT_GE(gap(btn.rect, other.rect), 0.0f) << "at " << str(size) << " " << btn.name << " overlaps " << other.name;
          }
        }
        for (const auto& t : s->texts) {
          if (within(t.rect, btn.rect) || within(btn.rect, t.rect)) continue;  // its label, or a card's caption
          EXPECT_GE(gap(btn.rect, t.rect), 0.0f)
              << "at " << str(size) << " " << btn.name << " " << str(btn.rect) << " lies over \"" << t.text << "\" "
              << str(t.rect);
        }
      }
      for (const auto& t : s->texts) {
        EXPECT_TRUE(within(t.rect, whole)) << "at " << str(size) << " \"" << t.text << "\" " << str(t.rect)
                                           << " is cut off";
      }
    }

    if (swapOut) swapOut->setActive(true);
    undo(swapped);
    undo(switched);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PanelTargets, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.scene); });


// ---------------------------------------------------------------- play

// What the game draws over the play view besides the stick, the jump and
// sprint buttons and the look pad (the "Controls" and "LookCanvas" canvases):
// its buttons, the lines of text and the bars. `under` tells apart names used
// more than once; items of one `slot` are never shown together.
struct HudItem {
  const char* name;
  const char* under;
  bool target;
  const char* slot = "";
};
const HudItem kHud[] = {
    {"PauseButton", "GameButtons", true},   {"SettingsButton", "GameButtons", true},
    {"SkipButton", "GameButtons", true},    {"AttackButton", "GameButtons", true},
    {"EatButton", "GameButtons", true},     {"ActionButton", "GameButtons", true},
    {"Timer", "GameButtons", false},        {"HintText", "Level0", false, "line"},  // the first levels
    {"Tally", "FreeLevel", false, "line"},  {"HealthBar", "Status", false},  // free play
    {"MiniMap", "Status", false},           {"CaptionLine0", "Captions", false},
    {"CaptionLine1", "Captions", false},    {"CaptionLine2", "Captions", false},
};

struct PlayView : ::testing::Test, SceneWorld {};

TEST_F(PlayView, TheHudKeepsOutOfTheMiddleAndClearOfTheBannerAndItsButtonsAreBigAndApart) {
  prefs.setInt(keys::Level, 0);
  ASSERT_TRUE(world->loadSceneNow("MainScene"));
  // Played as a person starts level 0: past the opening flight, the task read, the map slid in.
  for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->playerControlsLive()); ++i) {
    if (GameObject* ok = find("InfoOK"); ok && ok->activeInHierarchy()) ui->tap(*ok);
    frames(1);
  }
  ASSERT_TRUE(GameManager::Instance && GameManager::Instance->playerControlsLive());
  frames(60);
  auto banners = loadBanners();
  banners[0]->show();
  frames(1);

  for (const Vec2 size : kSizes) {
    SCOPED_TRACE(str(size));
    screen.size = size;
    // The stick's ring, jump and sprint count as neighbours of the buttons here.
    std::vector<Named> controls;
    for (const char* name : {"Base", "JumpButton", "SprintButton"}) {
      if (GameObject* o = find(name, "Controls")) controls.push_back({name, o->getComponent<RectTransform>()->screenRect()});
    }
    // The area that takes a thumb for the stick lies above the buttons' canvas: it must leave them alone.
    GameObject* zone = find("Joystick", "Controls");
    const Rect stickArea = zone ? zone->getComponent<RectTransform>()->screenRect() : Rect{};
    const Rect middle{size.x / 3, size.y / 3, size.x / 3, size.y / 3};
    std::vector<Named> items, targets;
    std::vector<std::string> slots;
    for (const HudItem& h : kHud) {
      GameObject* o = find(h.name, h.under);
      if (!o) continue;
      const Named n{h.name, o->getComponent<RectTransform>()->screenRect()};
      items.push_back(n);
      slots.push_back(h.slot);
      if (h.target) targets.push_back(n);
    }
    std::vector<Rect> banner;
    for (const OverlayItem& ad : world->service<LocalServices>()->overlay(size.x, size.y)) {
      if (ad.kind == OverlayItem::Kind::Banner) banner.push_back({ad.rect.x, ad.rect.y, ad.rect.w, ad.rect.h});
    }
    ASSERT_EQ(banner.size(), 1u);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Named& a = items[i];
      EXPECT_GE(gap(a.rect, middle), 0.0f) << a.name << " " << str(a.rect) << " is in the middle of the view";
      EXPECT_TRUE(within(a.rect, {0, 0, size.x, size.y})) << a.name << " " << str(a.rect) << " is cut off";
      EXPECT_GE(gap(a.rect, banner[0]), 0.0f) << a.name << " " << str(a.rect) << " is under the banner";
      for (std::size_t j = i + 1; j < items.size(); ++j) {
        if (!slots[i].empty() && slots[i] == slots[j]) continue;
        EXPECT_GE(gap(a.rect, items[j].rect), 0.0f) << a.name << " overlaps " << items[j].name;
      }
    }
    for (const Named& t : targets) {
      EXPECT_GE(gap(t.rect, stickArea), 0.0f) << t.name << " " << str(t.rect) << " is under the stick's area";
    }
    if (size == kPhone) {
      std::vector<Named> all = targets;
      all.insert(all.end(), controls.begin(), controls.end());
      for (const std::string& f : targetFaults(all)) ADD_FAILURE() << f;
    }
  }
}

// ---------------------------------------------------------------- the ad service's own screens

// The test ads and the consent dialog the local services draw over the game:
// on a phone their buttons are as big as the game's; on the phone's own
// dense screen (844 x 390 at three device pixels each) three times that, and
// at every size the dialog and its buttons stay on the screen.
TEST(ServiceScreenTargets, CloseAndAnswerButtonsAreBigAndApartAtEverySize) {
  struct ModalCase {
    const char* name;
    ServiceScreen::Modal modal;
  };
  std::vector<ModalCase> cases;
  {
    ServiceScreen::Modal ad;
    ad.countdownSeconds = 5.0;
    cases.push_back({"an ad's close", ad});
    ad.closeBeforeEnd = true;
    cases.push_back({"a rewarded ad's early close", ad});
    ServiceScreen::Modal dialog;
    dialog.kind = OverlayItem::Kind::ConsentDialog;
    dialog.buttons = {{"consent", "Consent"}, {"doNotConsent", "Do not consent"}};
    cases.push_back({"the consent dialog", dialog});
    dialog.buttons.push_back({"manage", "Manage options"});
    cases.push_back({"a dialog of three answers", dialog});
  }
  struct SizeCase {
    Vec2 screen;
    float target;  // the least side, in the screen's own pixels
  };
  const SizeCase sizes[] = {{{640, 360}, 0}, {kPhone, kTarget}, {{844 * 3, 390 * 3}, kTarget * 3},
                            {{1280, 720}, kTarget}, {{1920, 1080}, kTarget}};
  for (const ModalCase& c : cases) {
    for (const SizeCase& sz : sizes) {
      SCOPED_TRACE(std::string(c.name) + " at " + str(sz.screen));
      ServiceScreen screen;
      ASSERT_TRUE(screen.showModal(c.modal));
      const auto item = screen.modalItem(sz.screen.x, sz.screen.y);
      ASSERT_TRUE(item);
      const Rect whole{0, 0, sz.screen.x, sz.screen.y};
      const Rect box{item->rect.x, item->rect.y, item->rect.w, item->rect.h};
      EXPECT_TRUE(within(box, whole));
      std::vector<Named> buttons;
      for (const OverlayButton& b : item->buttons) {
        const Rect r{b.rect.x, b.rect.y, b.rect.w, b.rect.h};
        EXPECT_TRUE(within(r, box)) << b.label << " " << str(r) << " leaves " << str(box);
        EXPECT_GE(std::min(r.w, r.h), sz.target) << b.label << " " << str(r);
        buttons.push_back({b.label, r});
        // The one the renderer hits is the one drawn.
        EXPECT_TRUE(!b.enabled || screen.click(r.x + r.w / 2, r.y + r.h / 2, sz.screen.x, sz.screen.y));
        if (b.enabled) {
          ASSERT_TRUE(screen.showModal(c.modal));
        }
      }
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
          EXPECT_GE(gap(buttons[i].rect, buttons[j].rect), kGap)
              << buttons[i].name << " and " << buttons[j].name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace bt::test
