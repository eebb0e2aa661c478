// A person with a finger on a touch screen, and one who moves between devices:
// SDL finger events as a phone's browser gives them (with the mouse events SDL
// makes from them), judged by what changed and by the trace.
#include "app/PlayFeelFixture.h"

#include "app/Trace.h"
#include "frontend/AudioSettings.h"
#include "level/PrefKeys.h"

namespace bt {
namespace {

class TouchPlay : public PlayFeel {
 protected:
  // One finger event, and the mouse event SDL makes from it, tagged as a touch's.
  void touch(Uint32 type, SDL_FingerID id, glm::vec2 px) {
    const glm::ivec2 size = game->window()->drawableSize();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / float(size.x);
    e.tfinger.y = px.y / float(size.y);
    SDL_PushEvent(&e);
    SDL_Event m{};
    if (type == SDL_FINGERMOTION) {
      m.type = SDL_MOUSEMOTION;
      m.motion.which = SDL_TOUCH_MOUSEID;
      m.motion.windowID = windowId();
      m.motion.x = int(px.x);
      m.motion.y = int(px.y);
    } else {
      m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      m.button.which = SDL_TOUCH_MOUSEID;
      m.button.windowID = windowId();
      m.button.button = SDL_BUTTON_LEFT;
      m.button.state = type == SDL_FINGERDOWN ? SDL_PRESSED : SDL_RELEASED;
      m.button.x = int(px.x);
      m.button.y = int(px.y);
    }
    SDL_PushEvent(&m);
  }
  // A tap as a thumb makes it: down in one frame, up a couple of frames later.
  std::vector<Step> tapAt(std::function<glm::vec2()> where) {
    auto at = std::make_shared<glm::vec2>();
    return {act([=, this] {
              *at = where();
              touch(SDL_FINGERDOWN, 11, *at);
            }),
            waitFrames(3), act([=, this] { touch(SDL_FINGERUP, 11, *at); }), waitFrames(3)};
  }
  GameObject* named(const std::string& name) {
    for (Button* b : game->world().findObjectsOfType<Button>()) {
      if (b->gameObject().name() == name) return &b->gameObject();
    }
    return nullptr;
  }
  std::function<glm::vec2()> button(const std::string& name) {
    return [this, name] {
      GameObject* o = named(name);
      EXPECT_NE(o, nullptr) << name;
      return o ? centreOf(*o) : glm::vec2(0.0f);
    };
  }
  int pref(const char* key) { return game->world().service<PrefStore>()->getInt(key); }
  bool shown(const Ref<Image>& box) { return box.get() && box->gameObject().activeInHierarchy(); }
  std::vector<Step> takeControlByTouch() {
    std::vector<Step> s{waitUntil([this] { return gm() && shown(gm()->InfoBox); }), waitFrames(3)};
    append(s, tapAt(button("InfoOK")));
    s.push_back(waitUntil([this] { return live(); }));
    s.push_back(waitFrames(10));
    return s;
  }
};

// One tap is one press: a switch flips once, a stepper steps once, a button
// acts once, though SDL reports each tap as a finger and as a mouse click.
TEST_F(TouchPlay, OneTapIsOnePress) {
  std::vector<Step> s = takeControlByTouch();
  append(s, tapAt(button("SettingsButton")));
  s.push_back(waitUntil([this] { return shown(gm()->SettingBox); }));
  s.push_back(waitFrames(3));
  struct Tap {
    const char* button;
    const char* key;
    std::function<int(int)> after;  // the stored value expected from the one before
  };
  const Tap taps[] = {
      {"LookSlower", keys::LookSensitivity, [](int before) { return (before <= 0 ? 100 : before) - look::kStepPercent; }},
      {"LookFaster", keys::LookSensitivity, [](int before) { return before + look::kStepPercent; }},
      {"MusicButton", keys::Music, [](int before) { return before == 0 ? 1 : 0; }},
      {"SoundButton", keys::Sound, [](int before) { return before == 0 ? 1 : 0; }},
      {"InvertLook", keys::InvertLook, [](int before) { return before == 1 ? 0 : 1; }},
      {"StickPlace", keys::FixedStick, [](int before) { return before == 1 ? 0 : 1; }},
      {"Difficulty", keys::Difficulty, [](int before) { return before == 1 ? 0 : 1; }},
  };
  for (const Tap& t : taps) {
    auto before = std::make_shared<int>();
    s.push_back(act([=, this] { *before = pref(t.key); }));
    append(s, tapAt(button(t.button)));
    s.push_back(act([=, this] {
      EXPECT_EQ(pref(t.key), t.after(*before)) << "one tap on " << t.button << " must change it once";
    }));
  }
  // A button: Done closes the settings, and the same tap does not reopen or pause anything.
  append(s, tapAt(button("ConfirmSetting")));
  s.push_back(act([&] {
    EXPECT_FALSE(shown(gm()->SettingBox));
    EXPECT_FALSE(shown(gm()->PauseBox));
    EXPECT_TRUE(live());
  }));
  play(std::move(s));
}

// The on-screen controls are there while touch is the device in hand: a key
// hides them at once, a finger brings them back, a pad hides them again, and
// the trace says so.
TEST_F(TouchPlay, TheOnScreenControlsFollowTheDeviceInHand) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  auto kit = [this] { return game->world().service<InputKit>(); };
  auto stickShown = [this] {
    Joystick* j = game->world().findObjectOfType<Joystick>();
    return j && j->shownNow();
  };
  std::vector<Step> s{waitUntil([this] { return gm() && shown(gm()->InfoBox); }),
                      act([&] { EXPECT_FALSE(kit()->touchControlsShown()) << "a desktop starts without them"; })};
  append(s, takeControlByTouch());
  s.push_back(act([&] { EXPECT_TRUE(stickShown()) << "a touch shows them"; }));
  s.push_back(waitFrames(TraceWriter::kEvery * 2));  // a trace line of each state, in play
  s.push_back(act([&] { tap(SDL_SCANCODE_W); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] { EXPECT_FALSE(stickShown()) << "a key hides them at once"; }));
  s.push_back(waitFrames(TraceWriter::kEvery * 2));
  append(s, tapAt([] { return glm::vec2(1000.0f, 400.0f); }));
  s.push_back(act([&] { EXPECT_TRUE(stickShown()); }));
  s.push_back(waitFrames(TraceWriter::kEvery * 2));
  s.push_back(act([&] { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_X, 1); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_X, 0); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] {
    EXPECT_EQ(kit()->lastDevice(), InputDevice::Gamepad);
    EXPECT_FALSE(stickShown()) << "a pad hides them";
  }));
  s.push_back(waitFrames(TraceWriter::kEvery * 2));
  play(std::move(s));
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);

  // The trace shows them on, off, on and off again while the player steers.
  std::ifstream trace(dir.path() / "trace.jsonl");
  std::vector<bool> seen;
  for (std::string line; std::getline(trace, line);) {
    const auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j.contains("touchControls"));
    if (j["inputGated"] == true) continue;
    const bool on = j["touchControls"].get<bool>();
    if (seen.empty() || seen.back() != on) seen.push_back(on);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

// The stick comes under the thumb wherever it lands on the left, and a thumb
// kept down while the game hides the stick (eating) drives it again after.
TEST_F(TouchPlay, TheStickComesUnderTheThumbAndAHeldThumbKeepsIt) {
  std::vector<Step> s = takeControlByTouch();
  const glm::vec2 landing{300.0f, 330.0f};  // well away from the ring's resting place
  auto stick = [this] { return game->world().findObjectOfType<Joystick>(); };
  s.push_back(act([&] { touch(SDL_FINGERDOWN, 21, landing); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] {
    ASSERT_NE(stick(), nullptr);
    EXPECT_TRUE(stick()->isHeld());
    EXPECT_LT(glm::distance(stick()->centre(), landing), 2.0f) << "the ring must come under the thumb";
    EXPECT_EQ(stick()->value(), glm::vec2(0.0f)) << "landing is not a push";
  }));
  append(s, hold(
                [&](bool down) {
                  if (down) touch(SDL_FINGERMOTION, 21, landing + glm::vec2(90.0f, 0.0f));
                },
                0.5,
                [](OnScreen a, OnScreen b) {
                  EXPECT_GT(b.px.x - a.px.x, kMoved) << "the stick pushed right must move the rabbit right";
                }));
  // The game hides the stick for a moment, as while eating; the thumb stays down and still.
  s.push_back(act([&] { gm()->HideGameGUI(); }));
  s.push_back(waitFrames(10));
  s.push_back(act([&] { EXPECT_FALSE(live()); }));
  s.push_back(act([&] { gm()->ShowGameGUI(); }));
  append(s, hold([](bool) {}, 0.5, [](OnScreen a, OnScreen b) {
           EXPECT_GT(b.px.x - a.px.x, kMoved) << "the thumb still on the stick must drive it again";
         }));
  s.push_back(act([&] { touch(SDL_FINGERUP, 21, landing + glm::vec2(90.0f, 0.0f)); }));
  s.push_back(waitFrames(3));
  s.push_back(act([&] {
    EXPECT_FALSE(stick()->isHeld());
    EXPECT_EQ(stick()->value(), glm::vec2(0.0f));
  }));
  play(std::move(s));
}

}  // namespace
}  // namespace bt
