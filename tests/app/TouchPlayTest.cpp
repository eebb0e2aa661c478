// A person with a finger on a touch screen, and one who moves between devices:
// SDL finger events as a phone's browser gives them (with the mouse events SDL
// makes from them), judged by what changed and by the trace.
#include "app/PlayFeelFixture.h"

#include "app/Trace.h"
#include "frontend/AudioSettings.h"
#include "frontend/OptionsSettings.h"
#include "level/PrefKeys.h"

namespace bt {
namespace {

class TouchPlay : public PlayFeel {
 protected:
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

// Each choice of the options page is stored by one tap and reads back as the app hands it on.
TEST_F(TouchPlay, TheOptionsPageStoresEachChoiceOnce) {
  std::vector<Step> s = takeControlByTouch();
  append(s, tapAt(button("SettingsButton")));
  s.push_back(waitUntil([this] { return shown(gm()->SettingBox); }));
  s.push_back(waitFrames(3));
  append(s, tapAt(button("OptionsButton")));
  s.push_back(waitFrames(3));
  struct Tap {
    const char* button;
    std::function<int(PrefStore&)> read;
    int expected;
  };
  auto volume = [](const char* key) { return [key](PrefStore& p) { return options::volume(p, key); }; };
  auto flag = [](const char* key) { return [key](PrefStore& p) { return int(options::flag(p, key)); }; };
  const Tap taps[] = {
      {"MusicQuieter", volume(keys::MusicVolume), 90},
      {"MusicQuieter", volume(keys::MusicVolume), 80},
      {"EffectsQuieter", volume(keys::EffectsVolume), 90},
      {"EffectsLouder", volume(keys::EffectsVolume), 100},
      {"EffectsLouder", volume(keys::EffectsVolume), 100},  // no louder than full
      {"TextSize", options::textSize, 125},
      {"TextSize", options::textSize, 150},
      {"Captions", flag(keys::Captions), 1},
      {"ReduceMotion", flag(keys::ReduceMotion), 1},
      {"StickSize", options::stickSize, 125},
      {"StickOpacity", options::stickOpacity, 25},  // from full it goes round to the faintest
      {"LeftHanded", flag(keys::LeftHanded), 1},
      {"TextSize", options::textSize, 100},
  };
  for (const Tap& t : taps) {
    append(s, tapAt(button(t.button)));
    s.push_back(act([&] {
      EXPECT_EQ(t.read(*game->world().service<PrefStore>()), t.expected) << "after a tap on " << t.button;
    }));
  }
  s.push_back(act([&] {
    const auto& kit = game->world().service<InputKit>()->settings();
    EXPECT_FLOAT_EQ(kit.stickScale, 1.25f);
    EXPECT_FLOAT_EQ(kit.stickOpacity, 0.25f);
    EXPECT_TRUE(kit.leftHanded);
  }));
  // Back on the first page, the way it came.
  append(s, tapAt(button("OptionsBack")));
  s.push_back(act([&] { EXPECT_NE(named("ConfirmSetting"), nullptr); }));
  play(std::move(s));
}

// Left-handed, the stick takes a thumb on the lower right and the buttons sit on the left, judged on the
// screen: a thumb pushed right there moves the rabbit right, and a bigger stick draws a bigger ring.
TEST_F(TouchPlay, LeftHandedPutsTheStickOnTheRightAndTheButtonsOnTheLeft) {
  open("MainScene", {{"Level", 0}, {keys::LeftHanded, 1}, {keys::StickSize, 150}});
  std::vector<Step> s = takeControlByTouch();
  auto stick = [this] { return game->world().findObjectOfType<Joystick>(); };
  const float half = 640.0f;  // of the 1280-pixel screen
  s.push_back(act([&] {
    int found = 0;
    for (const char* name : {"JumpButton", "SprintButton", "AttackButton", "EatButton"}) {
      for (TouchButton* b : game->world().findObjectsOfType<TouchButton>()) {
        if (b->gameObject().name() != name) continue;
        ++found;
        EXPECT_LT(centreOf(b->gameObject()).x, half) << name << " must be on the left";
      }
    }
    EXPECT_EQ(found, 4);
    const Rect ring = stick()->base.get()->screenRect();
    EXPECT_GT(ring.x, half) << "the stick's ring rests on the right";
    EXPECT_LE(ring.x + ring.w, 1280.0f) << "and stays whole on the screen";
    const float scale = stick()->base.get()->pixelScale();
    EXPECT_NEAR(ring.w, 230.0f * 1.5f * scale, 1.0f);
  }));
  const glm::vec2 landing{1000.0f, 560.0f};
  s.push_back(act([&] { touch(SDL_FINGERDOWN, 31, landing); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] {
    EXPECT_TRUE(stick()->isHeld()) << "a thumb on the lower right takes the stick";
    EXPECT_LT(glm::distance(stick()->centre(), landing), 2.0f);
  }));
  append(s, hold(
                [&](bool down) {
                  if (down) touch(SDL_FINGERMOTION, 31, landing + glm::vec2(120.0f, 0.0f));
                },
                0.5,
                [](OnScreen a, OnScreen b) {
                  EXPECT_GT(b.px.x - a.px.x, kMoved) << "the stick pushed right must move the rabbit right";
                }));
  s.push_back(act([&] { touch(SDL_FINGERUP, 31, landing + glm::vec2(120.0f, 0.0f)); }));
  s.push_back(waitFrames(3));
  // On the lower left a thumb no longer finds the stick.
  const glm::vec2 left{300.0f, 450.0f};
  s.push_back(act([&] { touch(SDL_FINGERDOWN, 32, left); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] { EXPECT_FALSE(stick()->isHeld()); }));
  s.push_back(act([&] { touch(SDL_FINGERUP, 32, left); }));
  s.push_back(waitFrames(3));
  play(std::move(s));
}

}  // namespace
}  // namespace bt
