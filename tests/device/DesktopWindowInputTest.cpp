/*
 * Pushes made-up SDL events into the queue and checks what DesktopWindow::pollEvents makes of
 * them. Each test gets its own 320 x 240 offscreen window, and one poll stands for one frame: an
 * edge such as a key press or lost focus must show in the poll that takes the event in and be gone
 * in the next. The tests read a result before they poll again, since what pollEvents returns is a
 * reference.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

#include "device/DesktopWindow.h"
#include "KeepDrivers.h"

namespace bt {
namespace {

// Events pushed into SDL's queue stand in for a person at the keyboard.
class DeviceWindowInputTest : public ::testing::Test {
 protected:
  // SDL reads SDL_VIDEODRIVER when its video part starts, so the variable is set before the window
  // is created. If no window comes, the skip returns from here and GoogleTest leaves the test body
  // out, so the bodies may use window without a null check.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    keepGlDriversLoaded();
    DesktopWindowSettings s;
    s.width = 320;
    s.height = 240;
    window = DesktopWindow::create(s);
    if (!window) GTEST_SKIP() << "no window with the offscreen driver";
    (void)window->pollEvents();  // drop start-up events
  }

  // Fills in the scancode but no keysym.sym or window id, which e{} leaves at 0, so a key has to
  // be recognised by its place on the keyboard.
  void key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    // The event carries the real window's id, as SDL's own would.
    e.window.windowID = SDL_GetWindowID(window->sdlWindow());
    SDL_PushEvent(&e);
  }
  // Takes x and y as shares of the window, 0 to 1, as SDL reports touches. dx and dy stay 0, so
  // the 80-pixel delta expected further down must come from two positions: (0.75 - 0.5) x 320.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }

  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DeviceWindowInputTest, KeyEdgesLastOneFrameAndRepeatsAreIgnored) {
  key(SDL_SCANCODE_W, true);
  const DeviceInput* in = &window->pollEvents();
  EXPECT_TRUE(in->keys.pressed(Key::W));
  EXPECT_TRUE(in->keys.held(Key::W));
  EXPECT_FALSE(in->keys.released(Key::W));

  key(SDL_SCANCODE_W, true, true);  // auto-repeat while held
  in = &window->pollEvents();
  EXPECT_FALSE(in->keys.pressed(Key::W));
  EXPECT_TRUE(in->keys.held(Key::W));

  // Tapped within one frame: both edges seen, not held at the end.
  key(SDL_SCANCODE_SPACE, true);
  key(SDL_SCANCODE_SPACE, false);
  // W has been down since the first poll, so this up gives a release without a press.
  key(SDL_SCANCODE_W, false);
  in = &window->pollEvents();
  EXPECT_TRUE(in->keys.pressed(Key::Space));
  EXPECT_TRUE(in->keys.released(Key::Space));
  EXPECT_FALSE(in->keys.held(Key::Space));
  EXPECT_TRUE(in->keys.released(Key::W));

  in = &window->pollEvents();
  EXPECT_FALSE(in->keys.released(Key::W));
  EXPECT_FALSE(in->keys.pressed(Key::Space));
}

TEST_F(DeviceWindowInputTest, LosingFocusLetsGoOfHeldKeys) {
  key(SDL_SCANCODE_LSHIFT, true);
  key(SDL_SCANCODE_D, true);
  (void)window->pollEvents();
  // No key-up is pushed: the releases checked below must come out of the focus event alone.
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  const DeviceInput& in = window->pollEvents();
  EXPECT_TRUE(in.focusLost);
  EXPECT_FALSE(in.keys.held(Key::LeftShift));
  EXPECT_TRUE(in.keys.released(Key::D));
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  const DeviceInput& back = window->pollEvents();
  EXPECT_TRUE(back.focusGained);
  EXPECT_FALSE(back.focusLost);
}

// Going to the background is the window minimised or hidden; focus moving to
// another window is not, nor is restoring a window that was only maximised.
TEST_F(DeviceWindowInputTest, OnlyMinimisingOrHidingSendsTheAppToTheBackground) {
  // The rows run in order on one window and lean on each other. HIDDEN after MINIMIZED reports
  // nothing because the app is already in the background, the RESTORED that follows brings it
  // back, and SHOWN after that is again no change. The early RESTORED, with nothing minimised
  // before it, must stay silent.
  const struct {
    SDL_WindowEventID event;
    bool hidden, shown;
  } steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, false, false},   {SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
      {SDL_WINDOWEVENT_RESTORED, false, false},     {SDL_WINDOWEVENT_MINIMIZED, true, false},
      {SDL_WINDOWEVENT_HIDDEN, false, false},       {SDL_WINDOWEVENT_FOCUS_LOST, false, false},
      {SDL_WINDOWEVENT_RESTORED, false, true},      {SDL_WINDOWEVENT_SHOWN, false, false},
      {SDL_WINDOWEVENT_HIDDEN, true, false},        {SDL_WINDOWEVENT_SHOWN, false, true},
  };
  int i = 0;
  for (const auto& s : steps) {
    windowEvent(s.event);
    const DeviceInput& in = window->pollEvents();
    EXPECT_EQ(in.appHidden, s.hidden) << "step " << i;
    EXPECT_EQ(in.appShown, s.shown) << "step " << i;
    ++i;
  }
}

TEST_F(DeviceWindowInputTest, TouchPhasesRunBeganMovedStationaryEnded) {
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  const DeviceInput* in = &window->pollEvents();
  ASSERT_EQ(in->touches.size(), 1u);
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(in->touches[0].id, 7);
  EXPECT_FLOAT_EQ(in->touches[0].position.x, 160.0f);  // normalised -> pixels
  EXPECT_FLOAT_EQ(in->touches[0].position.y, 120.0f);

  finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
  in = &window->pollEvents();
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(in->touches[0].delta.x, 80.0f);

  in = &window->pollEvents();
  // With no finger event in this poll the touch is still listed, since the finger hasn't been
  // lifted.
  ASSERT_EQ(in->touches.size(), 1u);
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(in->touches[0].delta, glm::vec2(0.0f));

  finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
  in = &window->pollEvents();
  ASSERT_EQ(in->touches.size(), 1u);
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(window->pollEvents().touches.empty());
}

// SDL (and a browser) make mouse events from fingers; a finger is handled once, as a finger.
TEST_F(DeviceWindowInputTest, MouseEventsMadeFromFingersAreDropped) {
  finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
  for (Uint32 type : {Uint32(SDL_MOUSEMOTION), Uint32(SDL_MOUSEBUTTONDOWN)}) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the motion or the button fields are filled, not both. The xrel of
    // 80 would show in mouseDelta if the event got through.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = SDL_TOUCH_MOUSEID;
      e.motion.x = 80;
      e.motion.y = 120;
      e.motion.xrel = 80;
    } else {
      e.button.which = SDL_TOUCH_MOUSEID;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = SDL_PRESSED;
      e.button.x = 80;
      e.button.y = 120;
    }
    SDL_PushEvent(&e);
  }
  const DeviceInput& in = window->pollEvents();
  ASSERT_EQ(in.touches.size(), 1u);
  EXPECT_FALSE(in.mouse.pressed(MouseButton::Left));
  EXPECT_FALSE(in.mouse.held(MouseButton::Left));
  EXPECT_EQ(in.mouseDelta, glm::vec2(0.0f));
}

// A tap quicker than a frame (down and up before one poll) is still a press
// and a release, one frame apart, where the finger was lifted.
TEST_F(DeviceWindowInputTest, TapWithinOneFrameBeginsThenEnds) {
  finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
  finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
  const DeviceInput* in = &window->pollEvents();
  ASSERT_EQ(in->touches.size(), 1u);
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Began);
  in = &window->pollEvents();
  ASSERT_EQ(in->touches.size(), 1u);
  EXPECT_EQ(in->touches[0].phase, TouchPhase::Ended);
  // 0.5 x 320: the place of the lift, not the 80 where the finger came down.
  EXPECT_FLOAT_EQ(in->touches[0].position.x, 160.0f);
  EXPECT_TRUE(window->pollEvents().touches.empty());
}

TEST_F(DeviceWindowInputTest, QuitAndWindowSize) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  const DeviceInput& in = window->pollEvents();
  EXPECT_TRUE(in.quitRequested);
  EXPECT_EQ(in.windowSize, glm::ivec2(320, 240));
  window->setSize(300, 200);
  const DeviceInput& after = window->pollEvents();
  EXPECT_EQ(after.windowSize, glm::ivec2(300, 200));
}

TEST_F(DeviceWindowInputTest, F11TogglesFullscreen) {
  key(SDL_SCANCODE_F11, true);
  const DeviceInput& in = window->pollEvents();
  EXPECT_TRUE(in.keys.pressed(Key::F11));
  EXPECT_TRUE(window->fullscreen());
  key(SDL_SCANCODE_F11, false);
  // The toggle goes by the press edge, so the key must come up before it counts again; both events
  // land in one poll.
  key(SDL_SCANCODE_F11, true);
  (void)window->pollEvents();
  EXPECT_FALSE(window->fullscreen());
}

TEST_F(DeviceWindowInputTest, VirtualGamepadButtonsAndSticks) {
  // The offscreen window never has focus, and SDL drops pad input of unfocused windows.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  // Opened here to get a handle for setting the buttons and axes; the window has to notice the pad
  // through pollEvents.
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr);
  const DeviceInput* in = &window->pollEvents();  // sees the device arrive
  EXPECT_TRUE(in->gamepadConnected);

  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  // SDL's stick range is lopsided, -32768 to 32767, and negative is up; the full push must still
  // read exactly 1.0 after the sign is turned.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  in = &window->pollEvents();
  EXPECT_TRUE(in->gamepad.pressed(GamepadButton::A));
  EXPECT_FLOAT_EQ(in->axis(GamepadAxis::LeftY), 1.0f);  // up is positive
  EXPECT_FLOAT_EQ(in->axis(GamepadAxis::RightTrigger), 1.0f);

  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  in = &window->pollEvents();
  EXPECT_TRUE(in->gamepad.released(GamepadButton::A));

  // Unplugged while a button is down: it reads as let go, the sticks as centred.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
  (void)window->pollEvents();
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  in = &window->pollEvents();
  EXPECT_FALSE(in->gamepadConnected);
  EXPECT_FALSE(in->gamepad.held(GamepadButton::Start));
  EXPECT_FLOAT_EQ(in->axis(GamepadAxis::LeftY), 0.0f);
}

}  // namespace
}  // namespace bt
