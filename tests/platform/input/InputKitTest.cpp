#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/input/OnScreenControls.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// What the game's updates see of one button, frame by frame.
class ButtonProbe : public Component {
 public:
  std::string button = "Jump";
  std::vector<std::string> seen;  // "H" held, "D" down, "U" up, joined per frame

 protected:
  void update() override {
    // Read during update, so the probe sees the state that the game's own components would see in
    // the same frame.
    auto* kit = world().service<InputKit>();
    std::string s;
    if (kit->GetButton(button)) s += "H";
    if (kit->GetButtonDown(button)) s += "D";
    if (kit->GetButtonUp(button)) s += "U";
    // An idle frame still adds an entry, which keeps the index in `seen` equal to the number of
    // frames since the probe was made.
    seen.push_back(s.empty() ? "-" : s);
  }
};

struct KitFixture : ::testing::Test {
  TypeRegistry types;
  ScreenInfo screen;
  LogCapture logs;
  std::unique_ptr<InputKit> kitOwner;  // declared first: the world goes first
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  InputKit* kit = nullptr;

  KitFixture() {
    registerUiComponents(types);
    registerKitComponents(types);
    types.add<ButtonProbe>("ButtonProbe");
    world = std::make_unique<World>(WorldSettings{{}, &types});
    world->setService(&screen);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    kitOwner = std::make_unique<InputKit>(*world);
    kit = kitOwner.get();
    world->setService(kit);
    // These press on-screen controls as a finger would: touch is the device in hand.
    kit->setLastDevice(InputDevice::Touch);
  }
  void frame() { world->step(1.0 / 60.0); }
  ButtonProbe& probe(const std::string& button) {
    auto& p = world->createObject("probe").addComponent<ButtonProbe>();
    p.button = button;
    return p;
  }
  // A canvas at 1280 x 720 (scale 1) with one element of `size` centred at `centre`.
  GameObject& element(Vec2 centre, Vec2 size) {
    auto& canvas = world->createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& o = world->createObject("control", &canvas.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.0f, 0.0f};
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    o.addComponent<Image>();
    return o;
  }
};

// ---------------------------------------------------------------- edges

struct EdgeSource {
  const char* name;
  // The steps take the fixture as an argument because the parameters are built before the fixture
  // of the running test exists.
  std::function<void(KitFixture&)> setup;
  std::function<void(KitFixture&)> press;
  std::function<void(KitFixture&)> release;
};

// GoogleTest finds this overload by argument lookup and prints the source's name in place of the
// raw bytes of the struct.
void PrintTo(const EdgeSource& s, std::ostream* os) { *os << s.name; }

class ButtonEdges : public KitFixture, public ::testing::WithParamInterface<EdgeSource> {};

// The first frame shows the button at rest. The press comes before the second frame, which gives
// "HD", and two plain held frames follow. The release comes before the fifth, which gives "U"
// without "H", and the last frame is at rest again.
TEST_P(ButtonEdges, PressAndReleaseShowForExactlyOneFrame) {
  const EdgeSource& src = GetParam();
  src.setup(*this);
  auto& p = probe("Jump");
  frame();
  src.press(*this);
  frame();
  frame();
  frame();
  src.release(*this);
  frame();
  frame();
  EXPECT_EQ(p.seen, (std::vector<std::string>{"-", "HD", "H", "H", "U", "-"}));
}

DeviceInput keyboard(bool space) {
  DeviceInput d;
  if (space) d.keys.press(Key::Space);
  return d;
}

// The names become part of the test names through the function at the end, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, ButtonEdges,
    ::testing::Values(
        EdgeSource{"Script", [](KitFixture&) {}, [](KitFixture& f) { f.kit->script().pressButton("Jump"); },
                   [](KitFixture& f) { f.kit->script().releaseButton("Jump"); }},
        // The device hands over a fresh snapshot before every frame; the held key stays held.
        EdgeSource{"DeviceKey",
                   [](KitFixture& f) {
                     // Runs after the probe's update, so the new snapshot is first used in the
                     // next frame. The captured fixture owns the world that holds this callback,
                     // so the reference stays valid while frames run.
                     f.world->addSystem(World::Phase::EndOfFrame, [&f] {
                       if (f.kit->GetButton("Jump")) {
                         DeviceInput d;
                         // Set directly and not through press(), so the snapshot says that the key
                         // is held without reporting a new press. The frames after the first must
                         // show "H" and not "HD".
                         d.keys.heldNow[std::size_t(Key::Space)] = true;
                         f.kit->setDeviceInput(d);
                       }
                     });
                   },
                   [](KitFixture& f) { f.kit->setDeviceInput(keyboard(true)); },
                   [](KitFixture& f) {
                     DeviceInput d;
                     // The key is marked as held first, so that release() describes a change from
                     // held to up.
                     d.keys.heldNow[std::size_t(Key::Space)] = true;
                     d.keys.release(Key::Space);
                     f.kit->setDeviceInput(d);
                   }},
        EdgeSource{"OnScreenButton",
                   [](KitFixture& f) {
                     auto& b = f.element({200, 600}, {100, 100});
                     // The button covers x 150 to 250 and y 550 to 650, and the pointer goes down
                     // and up at its centre.
                     b.addComponent<TouchButton>().buttonName = "Jump";
                   },
                   [](KitFixture& f) { f.ui->pointerDown(1, {200, 600}); },
                   [](KitFixture& f) { f.ui->pointerUp(1, {200, 600}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A tap shorter than a frame is a held frame, then a release: a player reading
// "held" (the pause key) sees it as surely as one reading "down".
TEST_F(KitFixture, TapBetweenFramesHoldsForOneFrameThenLetsGo) {
  auto& p = probe("Fire1");
  frame();
  kit->script().tapButton("Fire1");
  frame();
  frame();
  frame();
  EXPECT_EQ(p.seen, (std::vector<std::string>{"-", "HD", "U", "-"}));
}

TEST_F(KitFixture, ScriptedAxesHoldTheirValueWhilePulsesLastOneFrame) {
  kit->script().setAxis("Vertical", 0.6f);
  kit->script().pulseAxis("Mouse X", 2.0f);
  // Pulses on one axis within a frame add up: 2 + 1 = 3. The sum also shows that a look axis is
  // not limited to 1 the way a move axis is.
  kit->script().pulseAxis("Mouse X", 1.0f);
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Vertical"), 0.6f);
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 3.0f);
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Vertical"), 0.6f);
  EXPECT_EQ(kit->GetAxis("Mouse X"), 0.0f);
  kit->script().setAxis("Vertical", 4.0f);  // a move axis never leaves -1..1
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Vertical"), 1.0f);
  // Needed to end the scripted value, since an axis that was set holds across frames until it is
  // changed or released.
  kit->script().releaseAll();
  frame();
  EXPECT_EQ(kit->GetAxis("Vertical"), 0.0f);
}

// A button is held while at least one source holds it. The finger arriving in the second frame
// gives no second "D", and the script letting go in the third gives no "U". The one "U" comes when
// the finger lifts.
TEST_F(KitFixture, TwoSourcesHoldingOneButtonReleaseOnlyWhenBothLetGo) {
  auto& b = element({200, 600}, {100, 100});
  b.addComponent<TouchButton>().buttonName = "Sprint";
  auto& p = probe("Sprint");
  kit->script().pressButton("Sprint");
  frame();
  ui->pointerDown(1, {200, 600});
  frame();
  kit->script().releaseButton("Sprint");
  frame();
  ui->pointerUp(1, {200, 600});
  frame();
  EXPECT_EQ(p.seen, (std::vector<std::string>{"HD", "H", "H", "U"}));
}

TEST_F(KitFixture, KeysHaveOneFrameEdgesFromScriptAndDevice) {
  std::vector<std::string> seen;
  // The callback refers to the local `seen`, so no frame may be stepped once the test body has
  // returned.
  world->addSystem(World::Phase::PostUpdate, [&] {
    std::string s;
    // Each key adds its letters and then a bar, so a frame has three slots. "U|H|HD|" reads as
    // Escape released, N held and LeftShift just pressed.
    for (Key k : {Key::Escape, Key::N, Key::LeftShift}) {
      s += kit->GetKey(k) ? "H" : "";
      s += kit->GetKeyDown(k) ? "D" : "";
      s += kit->GetKeyUp(k) ? "U" : "";
      s += "|";
    }
    seen.push_back(s);
  });
  kit->script().pressKey(Key::Escape);
  DeviceInput d;
  d.keys.press(Key::N);
  kit->setDeviceInput(d);
  frame();
  kit->script().releaseKey(Key::Escape);
  kit->script().tapKey(Key::LeftShift);
  frame();  // the snapshot was not renewed: N stays held, without a second press
  frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"HD|HD||", "U|H|HD|", "|H|U|"}));
}

TEST_F(KitFixture, OnlyKnownOrSeenNamesAreSilentAndTheOthersWarnOnce) {
  frame();
  EXPECT_EQ(kit->GetAxis("Horizontal"), 0.0f);
  EXPECT_FALSE(kit->GetButton("Eating"));
  EXPECT_FALSE(kit->GetButtonDown("Jumpp"));
  EXPECT_FALSE(kit->GetButton("Jumpp"));
  EXPECT_EQ(logs.count("'Jumpp'"), 1);
  // Also proves that "Horizontal" and "Eating" did not warn, though neither has been used by a
  // source in this test. The two 'Jumpp' queries go through different functions and still share
  // one warning.
  EXPECT_EQ(logs.count("no control is named"), 1);
}

// ---------------------------------------------------------------- device mapping

TEST_F(KitFixture, DeviceKeysMouseAndGamepadMapToTheNamedControls) {
  DeviceInput d;
  d.keys.press(Key::D);
  d.keys.press(Key::W);
  d.keys.press(Key::E);
  d.mouseDelta = {30.0f, -20.0f};  // right and up on the screen
  d.gamepadConnected = true;
  d.gamepadAxes[std::size_t(GamepadAxis::LeftY)] = 0.5f;  // added to W, then kept in the unit circle
  d.gamepadAxes[std::size_t(GamepadAxis::LeftX)] = 0.1f;  // inside the dead zone
  d.gamepad.press(GamepadButton::A);
  kit->setDeviceInput(d);
  frame();
  // D gives 1 across, and W plus half a stick gives 1.5 forward. Dividing by the length 1.803
  // yields about 0.555 and 0.832. A stick value of 0.1 that got past the dead zone would make the
  // first sum 1.1.
  const float len = std::hypot(1.0f, 1.5f);
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f / len);
  EXPECT_FLOAT_EQ(kit->GetAxis("Vertical"), 1.5f / len);
  // Mouse movement counts 0.1 per pixel, so 30 pixels give 3. The vertical sign is turned round
  // because screen y grows downwards: -20 pixels become +2.
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse Y"), 2.0f);
  EXPECT_TRUE(kit->GetButtonDown("Eating"));
  EXPECT_TRUE(kit->GetButtonDown("Jump"));
  EXPECT_FALSE(kit->GetButton("Fire1"));
  frame();  // no new snapshot: the look movement was this frame's only
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(kit->GetButton("Eating"));
  EXPECT_FALSE(kit->GetButtonDown("Eating"));
}

TEST_F(KitFixture, ALeftClickOnAnOnScreenControlIsNotFire1AndDoesNotTurnTheView) {
  auto& button = element({640, 360}, {200, 200}).addComponent<TouchButton>();
  button.buttonName = "Jump";
  button.touchOnly = false;  // drawn for every device, so the mouse meets it
  DeviceInput d;
  d.mousePosition = {640, 360};
  d.mouse.press(MouseButton::Left);
  kit->setDeviceInput(d);
  frame();
  EXPECT_FALSE(kit->GetButton("Fire1"));
  d.mouse.beginFrame();
  d.mouseDelta = {50.0f, 0.0f};
  kit->setDeviceInput(d);
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 0.0f);
  d.mousePosition = {10, 10};  // off the UI
  d.mouse.release(MouseButton::Left);
  kit->setDeviceInput(d);
  frame();
  d.mouse.beginFrame();
  d.mouse.press(MouseButton::Left);
  kit->setDeviceInput(d);
  frame();
  EXPECT_TRUE(kit->GetButtonDown("Fire1"));
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 5.0f);
}

// ---------------------------------------------------------------- the gameplay gate

// Whatever drives the controls, a closed gate leaves every named control at
// rest; keys still arrive (the pause key and the panels need them).
TEST_F(KitFixture, AClosedGateHoldsEverySourceAndLetsKeysThrough) {
  auto& stick = element({200, 500}, {300, 300});
  stick.addComponent<Joystick>().radius = 100.0f;
  bool gated = true;
  // The first argument is the owner's token, which clearGameplayGate() has to match. The callback
  // reads a local by reference, so changing `gated` opens the gate without another call, and the
  // gate must be cleared before the test returns.
  kit->setGameplayGate(this, [&] { return gated; });
  kit->script().setAxis("Vertical", 1.0f);
  kit->script().pressButton("Jump");
  DeviceInput d;
  d.keys.press(Key::D);
  d.keys.press(Key::Escape);
  d.mouseDelta = {40.0f, 10.0f};
  d.wheel = 1.0f;
  d.gamepadConnected = true;
  d.gamepadAxes[std::size_t(GamepadAxis::LeftX)] = 1.0f;
  d.gamepad.press(GamepadButton::X);
  kit->setDeviceInput(d);
  // The stick is centred at x = 200 with a radius of 100, so x = 300 is a full push to the right
  // and still inside the 300 pixel wide element.
  ui->pointerDown(1, {300, 500});  // a finger pushing the stick right
  frame();
  EXPECT_TRUE(kit->gameplayGated());
  for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"}) {
    EXPECT_EQ(kit->GetAxis(axis), 0.0f) << axis;
  }
  for (const char* button : {"Jump", "Sprint", "Fire1", "Eating"}) {
    EXPECT_FALSE(kit->GetButton(button)) << button;
    EXPECT_FALSE(kit->GetButtonDown(button)) << button;
  }
  EXPECT_TRUE(kit->GetKeyDown(Key::Escape));
  EXPECT_FALSE(kit->steeringNow());

  gated = false;  // the same hands, the gate open: everything comes through
  // Drops the press edges and keeps the keys and buttons held. Nothing is pressed anew, so what
  // comes through is input that was already held behind the closed gate.
  d.keys.beginFrame();
  d.gamepad.beginFrame();
  kit->setDeviceInput(d);
  frame();
  EXPECT_FALSE(kit->gameplayGated());
  EXPECT_TRUE(kit->steeringNow());
  EXPECT_GT(kit->GetAxis("Horizontal"), 0.5f);
  // The bound is low because three sources push right and one pushes forward. A plain sum of 3 and
  // 1, brought back to length 1, is about 0.95 and 0.32.
  EXPECT_GT(kit->GetAxis("Vertical"), 0.3f);
  EXPECT_TRUE(kit->GetButton("Jump"));
  EXPECT_TRUE(kit->GetButton("Fire1"));
  const float len = std::hypot(kit->GetAxis("Horizontal"), kit->GetAxis("Vertical"));
  EXPECT_LE(len, 1.0f + 1e-6f) << "several sources still stay within the stick's circle";

  kit->clearGameplayGate(&stick);  // not the owner: nothing changes
  EXPECT_TRUE(kit->steeringNow());
  kit->clearGameplayGate(this);
  // With no gate installed steeringNow() is false, just as with a closed one. It takes an
  // installed gate that is open.
  EXPECT_FALSE(kit->steeringNow());
}

// Shift and forward, in either order, press the sprint button once both are down.
TEST_F(KitFixture, ShiftAndForwardInEitherOrderPressSprint) {
  struct Case {
    const char* name;
    Key first, second;  // going down one frame apart
    bool sprintDownOnSecond;
  };
  const Case cases[] = {
      {"shift then W", Key::LeftShift, Key::W, true},
      {"W then shift", Key::W, Key::LeftShift, true},
      {"shift then the up arrow", Key::LeftShift, Key::Up, true},
      {"shift then S: no sprint backwards", Key::LeftShift, Key::S, false},
  };
  for (const Case& c : cases) {
    // An empty snapshot lets go of the keys of the previous case. Otherwise they would stay held,
    // and the check for one key alone could start with both down.
    kit->setDeviceInput(DeviceInput{});  // hands off the keyboard between cases
    frame();
    DeviceInput d;
    d.keys.press(c.first);
    kit->setDeviceInput(d);
    frame();
    EXPECT_FALSE(kit->GetButton("Sprint")) << c.name << ": one key alone";
    // Turns the first key's press into a plain hold, so the second key is the one that goes down
    // in this frame.
    d.keys.beginFrame();
    d.keys.press(c.second);
    kit->setDeviceInput(d);
    frame();
    EXPECT_EQ(kit->GetButtonDown("Sprint"), c.sprintDownOnSecond) << c.name;
    // Forward gives an axis near 1 and S drives it the other way, so the same flag serves as the
    // expected result here.
    EXPECT_EQ(kit->GetAxis("Vertical") > 0.9f, c.sprintDownOnSecond) << c.name;
  }
}

// The player's look settings scale and flip the devices, not the script.
TEST_F(KitFixture, LookSpeedAndInvertApplyToDevicesOnly) {
  kit->settings().lookScale = 2.0f;
  kit->settings().invertLook = true;
  DeviceInput d;
  d.mouseDelta = {10.0f, -10.0f};  // right and up
  kit->setDeviceInput(d);
  kit->script().pulseAxis("Mouse Y", 1.0f);
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 2.0f);        // 10 px x 0.1 x 2
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse Y"), -2.0f + 1.0f);  // flipped and doubled, plus the script's own
}

// ---------------------------------------------------------------- joystick and pad

struct JoystickFixture : KitFixture {
  GameObject* stick = nullptr;
  Joystick* joystick = nullptr;
  RectTransform* knob = nullptr;
  const Vec2 centre{200.0f, 500.0f};
  // The base fixture is built first, so the world and the kit exist by now. The knob is a child of
  // the stick, which is why its position can be compared with the drag offset directly.
  JoystickFixture() {
    stick = &element(centre, {300, 300});
    auto& k = world->createObject("knob", &stick->transform());
    knob = &k.addComponent<RectTransform>();
    k.addComponent<Image>();
    joystick = &stick->addComponent<Joystick>();
    joystick->radius = 100.0f;
    joystick->knob = knob->ref<RectTransform>();
  }
};

TEST_F(JoystickFixture, DragGivesAxesWithinTheRadiusAndReleaseReturnsToZero) {
  struct Case {
    Vec2 drag;  // screen pixels from the centre (y down)
    float h, v;
    Vec2 knobAt;
  };
  // The axes are the drag divided by the radius of 100, with y turned round: (-30, 40) gives -0.3
  // and -0.4. The 300 pixel drag is cut back to length 100 before both the axes and the knob are
  // set.
  const Case cases[] = {
      {{50, 0}, 0.5f, 0.0f, {50, 0}},          // half right
      {{0, -100}, 0.0f, 1.0f, {0, -100}},      // full up
      {{0, 300}, 0.0f, -1.0f, {0, 100}},       // beyond the radius: full down, knob at the rim
      {{-30, 40}, -0.3f, -0.4f, {-30, 40}},
  };
  ui->pointerDown(7, centre);
  for (const Case& c : cases) {
    // One press lasts through all the cases, and each move is measured from the centre, not from
    // the case before. The 300 pixel drag leaves the element and still steers, so the stick keeps
    // a finger that went down on it.
    ui->pointerMove(7, centre + c.drag);
    frame();
    EXPECT_NEAR(kit->GetAxis("Horizontal"), c.h, 1e-5f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(kit->GetAxis("Vertical"), c.v, 1e-5f) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(knob->anchoredPosition.x, c.knobAt.x, 1e-3f);
    EXPECT_NEAR(knob->anchoredPosition.y, c.knobAt.y, 1e-3f);
  }
  ui->pointerUp(7, centre + Vec2(0, 300));
  frame();
  EXPECT_EQ(kit->GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(kit->GetAxis("Vertical"), 0.0f);
  EXPECT_EQ(knob->anchoredPosition, Vec2(0.0f));
}

TEST_F(JoystickFixture, HidingTheJoystickWhileHeldLetsGo) {
  ui->pointerDown(1, centre);
  ui->pointerMove(1, centre + Vec2(0, -100));
  frame();
  // Makes sure that the stick really was held, since a zero after hiding would otherwise prove
  // nothing.
  ASSERT_FLOAT_EQ(kit->GetAxis("Vertical"), 1.0f);
  stick->setActive(false);
  frame();
  EXPECT_EQ(kit->GetAxis("Vertical"), 0.0f);
  EXPECT_EQ(knob->anchoredPosition, Vec2(0.0f));
  ui->pointerMove(1, centre + Vec2(0, -100));  // the old finger no longer steers
  stick->setActive(true);
  frame();
  EXPECT_EQ(kit->GetAxis("Vertical"), 0.0f);
}

TEST_F(JoystickFixture, ASecondFingerDoesNotTakeTheStick) {
  ui->pointerDown(1, centre);
  ui->pointerMove(1, centre + Vec2(100, 0));
  ui->pointerDown(2, centre);
  ui->pointerMove(2, centre + Vec2(-100, 0));
  // The first finger still holds the stick, so lifting the second must neither centre the knob nor
  // clear the axis.
  ui->pointerUp(2, centre);
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f);
}

TEST_F(KitFixture, TrackPadMovementIsLookForTheFrameItHappenedIn) {
  auto& pad = element({900, 360}, {600, 600});
  pad.addComponent<TouchPad>().sensitivity = 0.1f;
  ui->pointerDown(3, {900, 360});
  ui->pointerMove(3, {920, 360});
  // Both moves fall in one frame and are added up. At 0.1 per pixel, 40 right gives 4 and 30 up
  // gives 3, with y again turned round.
  ui->pointerMove(3, {940, 330});  // 40 right, 30 up in all
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(kit->GetAxis("Mouse Y"), 3.0f);
  frame();  // finger resting
  EXPECT_EQ(kit->GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(kit->GetAxis("Mouse Y"), 0.0f);
}

TEST_F(KitFixture, OnScreenControlsLoadFromSceneData) {
  // The stick names its knob by an id that is declared later, in its own children. Both controls
  // are anchored to corners, so their screen positions depend on the 1280 x 720 canvas.
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "stick", "name": "Stick", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [200, -200],
                                            "sizeDelta": [240, 240]}},
        {"type": "Image"},
        {"type": "Joystick", "fields": {"radius": 80, "knob": "knob"}} ], "children": [
        {"id": "knob", "name": "Knob", "components": [ {"type": "RectTransform"}, {"type": "Image"} ]} ]},
      {"name": "Jump", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-150, -150]}},
        {"type": "Image"},
        {"type": "TouchButton", "fields": {"buttonName": "Jump"}} ]} ]}
  ]})"));
  // The bottom left corner is (0, 720), and the offset (200, -200) puts the stick at (200, 520).
  // The 80 pixel drag equals the radius, so the axis is full. The jump button is at (1280 - 150,
  // 720 - 150) = (1130, 570), where a second finger presses it.
  ui->pointerDown(1, {200, 520});
  ui->pointerMove(1, {280, 520});
  ui->pointerDown(2, {1130, 570});
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f);
  EXPECT_TRUE(kit->GetButtonDown("Jump"));
}


// ---------------------------------------------------------------- the device in hand

// Only the device used last decides whether the on-screen controls are there:
// a key, the mouse or a pad hides them at once, a finger brings them back, and
// a hidden control is neither drawn nor hit (a click there is a bite).
TEST_F(KitFixture, TheOnScreenControlsFollowTheDeviceUsedLast) {
  auto& stickObject = element({200, 500}, {300, 300});
  auto& stick = stickObject.addComponent<Joystick>();
  stick.radius = 100.0f;
  frame();
  struct Case {
    const char* what;
    std::function<void(DeviceInput&)> use;
    InputDevice device;
  };
  const Case cases[] = {
      {"a key", [](DeviceInput& d) { d.keys.press(Key::W); }, InputDevice::KeyboardMouse},
      {"a finger", [](DeviceInput& d) { d.touches.push_back({1, {900, 200}, {0, 0}, TouchPhase::Began}); },
       InputDevice::Touch},
      {"a pad button",
       [](DeviceInput& d) {
         d.gamepadConnected = true;
         d.gamepad.press(GamepadButton::A);
       },
       InputDevice::Gamepad},
      {"a finger again", [](DeviceInput& d) { d.touches.push_back({2, {900, 200}, {0, 0}, TouchPhase::Began}); },
       InputDevice::Touch},
      {"the mouse moved", [](DeviceInput& d) { d.mouseDelta = {3.0f, 0.0f}; }, InputDevice::KeyboardMouse},
      {"a pad stick inside its dead zone",
       [](DeviceInput& d) {
         d.gamepadConnected = true;
         d.gamepadAxes[std::size_t(GamepadAxis::LeftX)] = 0.1f;
       },
       InputDevice::KeyboardMouse},
  };
  for (const Case& c : cases) {
    DeviceInput d;
    c.use(d);
    kit->setDeviceInput(d);
    const bool touch = c.device == InputDevice::Touch;
    EXPECT_EQ(kit->lastDevice(), c.device) << c.what;
    EXPECT_EQ(kit->touchControlsShown(), touch) << c.what;
    EXPECT_EQ(stick.shownNow(), touch) << c.what;
    EXPECT_EQ(ui->isOverUi({200, 500}), touch) << c.what << ": a hidden stick must not be hit";
    frame();
  }
}

TEST_F(KitFixture, AKeyWhileAThumbIsOnTheStickLetsItGo) {
  auto& stick = element({200, 500}, {300, 300}).addComponent<Joystick>();
  stick.radius = 100.0f;
  ui->pointerDown(1, {200, 500});
  ui->pointerMove(1, {300, 500});
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f);
  DeviceInput d;
  d.keys.press(Key::E);
  kit->setDeviceInput(d);
  frame();
  EXPECT_FALSE(stick.isHeld());
  EXPECT_EQ(kit->GetAxis("Horizontal"), 0.0f) << "hiding the stick must not leave the rabbit running";
}

// A zone on the left, the ring resting at the bottom left inside it.
struct FloatingStickFixture : KitFixture {
  Joystick* stick = nullptr;
  RectTransform* ring = nullptr;
  RectTransform* knob = nullptr;
  const Vec2 rest{170.0f, 550.0f};
  FloatingStickFixture() {
    auto& zone = element({270, 460}, {540, 520});  // x 0..540, y 200..720
    auto& ringObject = world->createObject("ring", &zone.transform());
    ring = &ringObject.addComponent<RectTransform>();
    ring->anchorMin = ring->anchorMax = {0.0f, 0.0f};
    ring->anchoredPosition = rest - Vec2(0.0f, 200.0f);  // from the zone's top left
    ring->sizeDelta = {230, 230};
    auto& knobObject = world->createObject("knob", &ringObject.transform());
    knob = &knobObject.addComponent<RectTransform>();
    stick = &zone.addComponent<Joystick>();
    stick->radius = 100.0f;
    stick->deadZone = 0.15f;
    stick->floating = true;
    stick->base = ring->ref<RectTransform>();
    stick->knob = knob->ref<RectTransform>();
    frame();
  }
  Vec2 ringAt() const { return ring->screenRect().center(); }
};

TEST_F(FloatingStickFixture, TheStickComesUnderTheThumbAndGoesBackWhenItLifts) {
  const Vec2 thumb{400.0f, 300.0f};
  ui->pointerDown(4, thumb);
  frame();
  EXPECT_NEAR(glm::distance(ringAt(), thumb), 0.0f, 1e-3f) << "the ring jumps under the thumb";
  EXPECT_EQ(kit->GetAxis("Horizontal"), 0.0f) << "landing is not a push";
  ui->pointerMove(4, thumb + Vec2(100.0f, 0.0f));
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f);
  ui->pointerUp(4, thumb + Vec2(100.0f, 0.0f));
  frame();
  EXPECT_NEAR(glm::distance(ringAt(), rest), 0.0f, 1e-3f) << "the ring goes back to its resting place";
  EXPECT_EQ(kit->GetAxis("Horizontal"), 0.0f);

  // Fixed: the ring stays put and the thumb pushes from its centre.
  stick->floating = false;
  ui->pointerDown(5, rest + Vec2(-50.0f, 0.0f));
  frame();
  EXPECT_NEAR(glm::distance(ringAt(), rest), 0.0f, 1e-3f);
  EXPECT_NEAR(kit->GetAxis("Horizontal"), -(0.5f - 0.15f) / 0.85f, 1e-4f);
}

TEST_F(FloatingStickFixture, SpeedFollowsThePushPastTheDeadZone) {
  struct Case {
    float push;  // fraction of the radius
    float axis;
  };
  const Case cases[] = {{0.1f, 0.0f}, {0.15f, 0.0f}, {0.3f, 0.15f / 0.85f}, {0.575f, 0.5f}, {1.0f, 1.0f},
                        {2.0f, 1.0f}};
  const Vec2 thumb{300.0f, 400.0f};
  ui->pointerDown(6, thumb);
  for (const Case& c : cases) {
    ui->pointerMove(6, thumb + Vec2(0.0f, -100.0f * c.push));
    frame();
    EXPECT_NEAR(kit->GetAxis("Vertical"), c.axis, 1e-4f) << c.push;
    EXPECT_NEAR(kit->GetAxis("Horizontal"), 0.0f, 1e-6f);
  }
}

// Eating or a bite switches the stick off for a moment; the thumb that stayed
// on it drives it again as soon as it is back, without being lifted.
TEST_F(FloatingStickFixture, AThumbStillDownWhenTheStickComesBackTakesItUp) {
  const Vec2 thumb{300.0f, 400.0f};
  ui->pointerDown(7, thumb);
  ui->pointerMove(7, thumb + Vec2(0.0f, -100.0f));
  frame();
  ASSERT_FLOAT_EQ(kit->GetAxis("Vertical"), 1.0f);
  stick->gameObject().setActive(false);
  frame();
  EXPECT_EQ(kit->GetAxis("Vertical"), 0.0f);
  stick->gameObject().setActive(true);
  ui->pointerMove(7, thumb + Vec2(0.0f, -100.0f));  // held still: reported as it stands
  frame();
  EXPECT_FLOAT_EQ(kit->GetAxis("Vertical"), 1.0f) << "the stick pushed from where it stood before";

  // A thumb that landed while the controls were hidden is taken up too.
  ui->pointerUp(7, thumb);
  DeviceInput keys;
  keys.keys.press(Key::E);
  kit->setDeviceInput(keys);
  frame();
  ui->pointerDown(8, thumb);
  ASSERT_FALSE(stick->isHeld());
  kit->setLastDevice(InputDevice::Touch);
  ui->pointerMove(8, thumb + Vec2(100.0f, 0.0f));
  ui->pointerMove(8, thumb + Vec2(200.0f, 0.0f));
  frame();
  EXPECT_TRUE(stick->isHeld());
  EXPECT_FLOAT_EQ(kit->GetAxis("Horizontal"), 1.0f);
}

// The same drag turns the view as far at 30 and 60 frames a second and on a
// screen of three pixels to the point.
TEST_F(KitFixture, ALookDragTurnsAsFarWhateverTheFrameRateOrPixelDensity) {
  auto& pad = element({900, 360}, {600, 600});
  pad.addComponent<TouchPad>().sensitivity = 0.12f;
  struct Case {
    int frames;
    float pixelsPerPoint;
  };
  for (const Case c : {Case{15, 1.0f}, Case{30, 1.0f}, Case{30, 3.0f}, Case{7, 3.0f}}) {
    screen.pixelsPerPoint = c.pixelsPerPoint;
    const float drag = 150.0f * c.pixelsPerPoint;  // 150 points
    const Vec2 from{700.0f, 360.0f};
    ui->pointerDown(9, from);
    float turned = 0.0f;
    for (int i = 1; i <= c.frames; ++i) {
      ui->pointerMove(9, from + Vec2(drag * float(i) / float(c.frames), 0.0f));
      world->step(0.5 / c.frames);
      turned += kit->GetAxis("Mouse X");
    }
    ui->pointerUp(9, from + Vec2(drag, 0.0f));
    frame();
    EXPECT_NEAR(turned, 150.0f * 0.12f, 1e-3f) << c.frames << " frames at " << c.pixelsPerPoint << "x";
  }
}

}  // namespace
}  // namespace bt::test
