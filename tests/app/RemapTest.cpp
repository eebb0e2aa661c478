// Rebinding the gameplay actions from the settings' Controls page with real key and pad events: a row
// pressed, then the new key; what another action holds is refused with a word; the choice is stored
// and the rabbit answers to it, judged in screen space.
#include "app/PlayFeelFixture.h"

#include "frontend/OptionsSettings.h"
#include "level/PrefKeys.h"
#include "platform/ui/Graphics.h"

namespace bt {
namespace {

class Remap : public PlayFeel {
 protected:
  GameObject* named(const std::string& name) {
    for (GameObject* o : game->world().objects()) {
      if (o->name() == name && o->activeInHierarchy()) return o;
    }
    return nullptr;
  }
  // A mouse click on a shown object, once it is there.
  std::vector<Step> clickOn(const std::string& name) {
    return {waitUntil([=, this] { return named(name) != nullptr; }), waitFrames(3),
            act([=, this] { click(centreOf(*named(name))); }), waitFrames(3)};
  }
  std::string note() {
    GameObject* o = named("ControlsNote");
    auto* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string();
  }
  // The lowest the rabbit's feet reach on the screen drawn before the key, over half a second after it.
  std::vector<Step> rise(SDL_Scancode sc, std::shared_ptr<float> rose) {
    auto matrix = std::make_shared<glm::mat4>();
    auto from = std::make_shared<float>();
    return {act([=, this] {
              *matrix = drawn();
              *from = project(*matrix, game->drawnViewport(), player()).px.y;
              *rose = 0.0f;
              tap(sc);
            }),
            [=, this, until = std::make_shared<double>(-1.0)] {
              const double now = game->world().time().time;
              if (*until < 0.0) *until = now + 0.6;
              *rose = std::max(*rose, *from - project(*matrix, game->drawnViewport(), player()).px.y);
              return now >= *until;
            },
            waitSeconds(0.6)};
  }
};

TEST_F(Remap, ARowTakesTheNextKeyUnlessAnotherActionHoldsIt) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* joy = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  std::vector<Step> s = takeControl();
  s.push_back(act([&] { tap(SDL_SCANCODE_ESCAPE); }));
  append(s, clickOn("PauseSettings"));
  append(s, clickOn("OptionsButton"));
  append(s, clickOn("ControlsButton"));
  struct Press {
    const char* row;
    SDL_Scancode key;                 // or, with SDL_SCANCODE_UNKNOWN, ...
    SDL_GameControllerButton pad;     // ... this pad button
    const char* note;
  };
  const Press presses[] = {
      {"BindJump", SDL_SCANCODE_K, SDL_CONTROLLER_BUTTON_INVALID, "Jump is set"},
      {"BindBite", SDL_SCANCODE_K, SDL_CONTROLLER_BUTTON_INVALID, "K is used by Jump"},
      {"BindEat", SDL_SCANCODE_RETURN, SDL_CONTROLLER_BUTTON_INVALID, "Enter is kept for the panels"},
      {"BindSprint", SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_INVALID, "Up is used by Forward"},
      // Space, now free, goes to Bite; pressing it must not press the row again when it comes up.
      {"BindBite", SDL_SCANCODE_SPACE, SDL_CONTROLLER_BUTTON_INVALID, "Bite is set"},
      {"BindEat", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Eat is set"},
      {"BindJump", SDL_SCANCODE_UNKNOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Left shoulder is used by Eat"},
  };
  for (const Press& p : presses) {
    if (p.key == SDL_SCANCODE_UNKNOWN && !joy) continue;  // no virtual pads in this SDL
    append(s, clickOn(p.row));
    s.push_back(act([&] { EXPECT_NE(note().find("Press a key"), std::string::npos) << p.row; }));
    if (p.key != SDL_SCANCODE_UNKNOWN) {
      s.push_back(act([&] { key(p.key, true); }));
      s.push_back(waitFrames(3));
      s.push_back(act([&] { key(p.key, false); }));
    } else {
      s.push_back(act([&] { SDL_JoystickSetVirtualButton(joy, p.pad, 1); }));
      s.push_back(waitFrames(3));
      s.push_back(act([&] { SDL_JoystickSetVirtualButton(joy, p.pad, 0); }));
    }
    s.push_back(waitFrames(4));
    s.push_back(act([&] {
      EXPECT_EQ(note(), p.note) << p.row;
      EXPECT_NE(named("ControlsCard"), nullptr) << "the key must not have left the page";
    }));
  }
  // Back to play: K jumps now, Space (now Bite's) no longer does.
  append(s, clickOn("ControlsBack"));
  append(s, clickOn("OptionsBack"));
  append(s, clickOn("ConfirmSetting"));
  append(s, clickOn("Resume"));
  s.push_back(waitUntil([this] { return live(); }));
  s.push_back(waitFrames(10));
  auto rose = std::make_shared<float>();
  append(s, rise(SDL_SCANCODE_K, rose));
  s.push_back(act([&] { EXPECT_GT(*rose, 8.0f) << "K must jump"; }));
  append(s, rise(SDL_SCANCODE_SPACE, rose));
  s.push_back(act([&] { EXPECT_LT(*rose, 3.0f) << "Space must no longer jump"; }));
  play(std::move(s));
  if (joy) {
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
  }

  // What the store keeps, read as the next run will.
  game.reset();
  auto store = SqlitePrefStore::open(dir.path());
  const input::Bindings b = options::bindings(*store);
  EXPECT_EQ(b.key(input::Action::Jump), Key::K);
  EXPECT_EQ(b.key(input::Action::Bite), Key::Space);
  EXPECT_EQ(b.key(input::Action::Eat), Key::E);
  EXPECT_EQ(b.key(input::Action::Sprint), Key::LeftShift);
  if (joy) {
    EXPECT_EQ(b.pad(input::Action::Eat), GamepadButton::LeftShoulder);
  }
  if (joy) {
    EXPECT_EQ(b.pad(input::Action::Jump), GamepadButton::A);
  }
}

TEST_F(Remap, ResetRestoresTheDefaults) {
  open("MainScene", {{"Level", 0}, {keys::KeyBindings[4], int(Key::K) + 1}, {keys::PadBindings[4], 5}});
  std::vector<Step> s = takeControl();
  s.push_back(act([&] { tap(SDL_SCANCODE_ESCAPE); }));
  append(s, clickOn("PauseSettings"));
  append(s, clickOn("OptionsButton"));
  append(s, clickOn("ControlsButton"));
  s.push_back(act([&] {
    auto* t = named("BindJump")->getComponentInChildren<Text>();
    EXPECT_EQ(t->text, "Jump: K / Left shoulder");
  }));
  append(s, clickOn("ResetControls"));
  s.push_back(act([&] {
    EXPECT_EQ(named("BindJump")->getComponentInChildren<Text>()->text, "Jump: Space / A");
    EXPECT_EQ(options::bindings(*game->world().service<PrefStore>()), input::Bindings::defaults());
  }));
  play(std::move(s));
}

}  // namespace
}  // namespace bt
