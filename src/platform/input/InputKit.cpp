/*
 * Gathers device input, on-screen controls and scripted input into one set of named axes, buttons
 * and keys per frame. A device snapshot is stored when it arrives, and a system in the world's
 * FrameStart phase then merges all sources, scales the look, limits movement, applies the gameplay
 * gate and works out the down and up edges. The getters only read that result, so their answers
 * stay the same until the next frame begins. A snapshot must be handed over before FrameStart to
 * count in that frame.
 */
#include "platform/input/InputKit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/UiSystem.h"

namespace bt {

namespace {
using AxisMap = std::map<std::string, float, std::less<>>;
using NameSet = std::set<std::string, std::less<>>;

// The gate silences exactly the names in these two lists, and the getters never warn about them. A
// new gameplay control needs its name here to get both.
constexpr std::string_view kKnownAxes[] = {input::kHorizontal, input::kVertical, input::kMouseX, input::kMouseY,
                                          input::kScrollWheel};
constexpr std::string_view kKnownButtons[] = {input::kJump, input::kSprint, input::kFire1, input::kEating};

bool isKnown(std::string_view name) {
  return std::find(std::begin(kKnownAxes), std::end(kKnownAxes), name) != std::end(kKnownAxes) ||
         std::find(std::begin(kKnownButtons), std::end(kKnownButtons), name) != std::end(kKnownButtons);
}

// Sources add up instead of replacing each other. A zero creates no entry, so an idle axis is
// simply missing from the map and reads as 0.
void addAxis(AxisMap& axes, std::string_view name, float v) {
  if (v == 0.0f) return;
  auto it = axes.find(name);
  if (it == axes.end()) {
    axes.emplace(std::string(name), v);
  } else {
    it->second += v;
  }
}

// Values outside the zone are not rescaled: with a zone of 0.2, 0.19 gives 0 and 0.2 gives 0.2.
float deadZone(float v, float zone) { return std::abs(v) < zone ? 0.0f : v; }
}  // namespace

// ---------------------------------------------------------------- script

void ScriptedInput::setAxis(std::string_view name, float value) {
  // The value stays and is added in every frame until it is set again or releaseAll clears it.
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    axes_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

// Amounts sent between two frames add up and are spent by the next one: pulses of 1 and 2 give 3
// for a single frame.
void ScriptedInput::pulseAxis(std::string_view name, float amount) {
  auto it = pulses_.find(name);
  if (it == pulses_.end()) {
    pulses_.emplace(std::string(name), amount);
  } else {
    it->second += amount;
  }
}

void ScriptedInput::pressButton(std::string_view name) {
  // Pressing a button that is already held queues no new press. The queued press outlives a
  // release that comes before the next frame, so a quick press is not lost.
  if (!held_.contains(name)) pressedSinceFrame_.emplace(name);
  held_.emplace(name);
}

void ScriptedInput::releaseButton(std::string_view name) {
  if (auto it = held_.find(name); it != held_.end()) held_.erase(it);
}

// Leaves the button queued but not held: the next frame reads it as down and held, the one after
// as up.
void ScriptedInput::tapButton(std::string_view name) {
  pressedSinceFrame_.emplace(name);
  releaseButton(name);
}

void ScriptedInput::pressKey(Key key) {
  if (!keysHeld_.contains(key)) keysPressedSinceFrame_.insert(key);
  keysHeld_.insert(key);
}

void ScriptedInput::releaseKey(Key key) { keysHeld_.erase(key); }

void ScriptedInput::tapKey(Key key) {
  keysPressedSinceFrame_.insert(key);
  keysHeld_.erase(key);
}

// Presses still queued are kept, so a button let go here can read as held for one more frame.
void ScriptedInput::releaseAll() {
  axes_.clear();
  pulses_.clear();
  held_.clear();
  keysHeld_.clear();
}

// ---------------------------------------------------------------- kit

InputKit::InputKit(World& world, InputKitSettings settings)
    : world_(&world), token_(std::make_shared<InputKit*>(this)), settings_(settings) {
  // The system stays in the world after the kit is gone. Once the kit's token is destroyed, the
  // lock fails and the system does nothing. The token holds this kit's address, so the kit must
  // stay where it was built.
  std::weak_ptr<InputKit*> weak = token_;
  World* w = &world;
  world.addSystem(World::Phase::FrameStart, [weak, w] {
    if (auto kit = weak.lock()) (*kit)->beginFrame(w->time().unscaledDeltaTime);
  });
}

// The world may already be gone (the app frees it first), so it isn't touched here.
InputKit::~InputKit() = default;

// Replaces the earlier snapshot whole. The last used device is updated at once, while axes and
// buttons wait for beginFrame.
void InputKit::setDeviceInput(const DeviceInput& snapshot) {
  device_ = snapshot;
  haveDevice_ = true;
  noticeDevice(device_);
}

void InputKit::setLastDevice(InputDevice d) {
  // Compared before the store below, so controls are told only of a real change, and by then the
  // kit already holds the new device.
  const bool changed = lastDevice() != d;
  lastDevice_ = d;
  started_ = true;
  if (!changed) return;
  const auto controls = controls_;  // a control may leave the kit while it hears this
  for (InputControl* c : controls) c->deviceChanged(d);
}

// Adding a control twice has no effect; a second entry would make its axes count double. The kit
// keeps plain pointers and calls them each frame, so a control must be removed before it is
// destroyed.
void InputKit::addControl(InputControl* control) {
  if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
}

void InputKit::removeControl(InputControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// Compares this frame with the last: `down` and `up` last one frame and are never both set. It
// must run once per frame for each state, as a second run would wipe the edges.
void InputKit::advance(ButtonState& s, bool heldNow, bool pressedSince) {
  // A press already let go again still holds for this one frame.
  const bool held = heldNow || pressedSince;
  const bool was = s.held;
  s.down = !was && held;
  s.up = was && !held;
  s.held = held;
}

// There is one gate at a time, and a later owner replaces the earlier one.
void InputKit::setGameplayGate(const void* owner, std::function<bool()> gated) {
  gateOwner_ = owner;
  gate_ = std::move(gated);
}

void InputKit::clearGameplayGate(const void* owner) {
  // An owner that has been replaced can't remove the gate of the one that followed it.
  if (gateOwner_ != owner) return;
  gateOwner_ = nullptr;
  gate_ = nullptr;
}

// Later checks overwrite earlier ones, so within a frame touch beats the gamepad, which beats
// keyboard and mouse. A frame with no activity leaves the last device as it was.
void InputKit::noticeDevice(const DeviceInput& d) {
  auto any = [](const auto& flags) { return std::any_of(flags.begin(), flags.end(), [](bool b) { return b; }); };
  std::optional<InputDevice> seen;
  if (any(d.keys.pressedNow) || any(d.mouse.pressedNow) || d.wheel != 0.0f || d.mouseDelta != glm::vec2(0.0f)) {
    seen = InputDevice::KeyboardMouse;
  }
  if (d.gamepadConnected) {
    bool stick = false;
    for (GamepadAxis a : {GamepadAxis::LeftX, GamepadAxis::LeftY, GamepadAxis::RightX, GamepadAxis::RightY}) {
      // The threshold is at least 0.3, so slight stick drift doesn't switch devices. With a dead
      // zone of 0.2, a stick at 0.25 moves the axis but doesn't count as use of the pad.
      stick = stick || std::abs(d.axis(a)) > std::max(settings_.gamepadDeadZone, 0.3f);
    }
    if (stick || any(d.gamepad.pressedNow)) seen = InputDevice::Gamepad;
  }
  // A finger wins the frame: the mouse events a browser makes from it are dropped by the device layer.
  for (const Touch& t : d.touches) {
    if (t.phase == TouchPhase::Began) seen = InputDevice::Touch;
  }
  if (seen) setLastDevice(*seen);
}

// Adds the snapshot to the sets it is given, which already hold the scripted buttons and keys, and
// never removes from them. `dt` only scales the look from the right stick.
void InputKit::mergeDevice(AxisMap& axes, NameSet& held, NameSet& pressed, std::set<Key>& keysHeld,
                           std::set<Key>& keysPressed, float dt) {
  const DeviceInput& d = device_;
  const auto& k = d.keys;
  const input::Bindings& bound = settings_.bindings;
  auto key = [&](Key which) { return k.held(which); };
  auto actionKey = [&](input::Action a) { return bound.key(a); };
  using input::Action;
  // The bound key and its arrow key are joined with "or", so holding both still gives 1. Left and
  // right together cancel to 0.
  addAxis(axes, input::kHorizontal, float(key(actionKey(Action::Right)) || key(Key::Right)) -
                                        float(key(actionKey(Action::Left)) || key(Key::Left)));
  addAxis(axes, input::kVertical, float(key(actionKey(Action::Forward)) || key(Key::Up)) -
                                      float(key(actionKey(Action::Back)) || key(Key::Down)));

  // A drag that starts on an on-screen control belongs to that control, not to the view.
  if (d.mouse.pressed(MouseButton::Left)) {
    const auto* ui = world_ ? world_->service<UiSystem>() : nullptr;
    // Decided once, at the press, and kept for the whole drag, even if the pointer leaves the
    // control. A captured mouse never counts as over the UI.
    mouseDownOverUi_ = !d.mouseCaptured && ui && ui->isOverUi(d.mousePosition);
  } else if (!d.mouse.held(MouseButton::Left) && !d.mouse.released(MouseButton::Left)) {
    // Not cleared on the frame of the release, so that frame's last movement still belongs to the
    // control.
    mouseDownOverUi_ = false;
  }
  const bool lookBlocked = settings_.mouseLookOnlyOffUi && mouseDownOverUi_;
  if (!lookBlocked) {
    addAxis(axes, input::kMouseX, d.mouseDelta.x * settings_.mouseSensitivity);
    // Device positions grow downward, so the sign is turned to make an upward move positive.
    addAxis(axes, input::kMouseY, -d.mouseDelta.y * settings_.mouseSensitivity);
  }
  addAxis(axes, input::kScrollWheel, d.wheel);

  auto button = [&](const char* name, bool isHeld, bool wasPressed) {
    if (isHeld) held.emplace(name);
    if (wasPressed) pressed.emplace(name);
  };
  auto keyButton = [&](Key which) { return std::pair{k.held(which), k.pressed(which)}; };
  auto either = [](std::pair<bool, bool> a, std::pair<bool, bool> b) {
    return std::pair{a.first || b.first, a.second || b.second};
  };
  // A click that began on the UI gives neither a press nor a hold, so it can't bite.
  std::pair<bool, bool> click{d.mouse.held(MouseButton::Left) && !mouseDownOverUi_,
                              d.mouse.pressed(MouseButton::Left) && !mouseDownOverUi_};
  // Shift then forward sprints as well as forward then Shift: on the keyboard
  // the sprint button is down while both are, and goes down with the later one.
  const Key forwardKey = actionKey(Action::Forward);
  const Key sprintKeyBound = actionKey(Action::Sprint);
  const bool forwardHeld = k.held(forwardKey) || k.held(Key::Up);
  const bool forwardDown = k.pressed(forwardKey) || k.pressed(Key::Up);
  const bool shiftHeld = k.held(sprintKeyBound);
  // With Shift held first, the press of forward makes the second part true and the sprint button
  // goes down in that frame. Letting go of either key ends it.
  std::pair<bool, bool> sprintKey{shiftHeld && forwardHeld, (k.pressed(sprintKeyBound) && forwardHeld) ||
                                                                (forwardDown && shiftHeld)};
  std::pair<bool, bool> jump = keyButton(actionKey(Action::Jump)), sprint = sprintKey,
                        fire = either(click, keyButton(actionKey(Action::Bite))),
                        eat = keyButton(actionKey(Action::Eat));
  std::pair<bool, bool> escape = keyButton(Key::Escape);

  if (d.gamepadConnected) {
    const auto& g = d.gamepad;
    auto pad = [&](GamepadButton b) { return std::pair{g.held(b), g.pressed(b)}; };
    const float zone = settings_.gamepadDeadZone;
    auto padHeld = [&](Action a) { return float(g.held(bound.pad(a))); };
    // The dead zone applies to the stick alone, and the pad's direction buttons add a full 1. The
    // sum may pass 1 here, as beginFrame limits it later.
    addAxis(axes, input::kHorizontal,
            deadZone(d.axis(GamepadAxis::LeftX), zone) + padHeld(Action::Right) - padHeld(Action::Left));
    addAxis(axes, input::kVertical,
            deadZone(d.axis(GamepadAxis::LeftY), zone) + padHeld(Action::Forward) - padHeld(Action::Back));
    // A stick gives a rate, so it is multiplied by the frame's time, unlike the mouse's movement,
    // which is already a distance. At 0.5, with a look speed of 100 and a frame of 0.02 s, it adds
    // 1.
    addAxis(axes, input::kMouseX, deadZone(d.axis(GamepadAxis::RightX), zone) * settings_.gamepadLookSpeed * dt);
    addAxis(axes, input::kMouseY, deadZone(d.axis(GamepadAxis::RightY), zone) * settings_.gamepadLookSpeed * dt);
    jump = either(jump, pad(bound.pad(Action::Jump)));
    // The left stick's click sprints whatever button is bound, and on the pad sprinting doesn't
    // depend on forward being held.
    sprint = either(sprint, either(pad(bound.pad(Action::Sprint)), pad(GamepadButton::LeftStick)));
    fire = either(fire, either(pad(bound.pad(Action::Bite)), pad(GamepadButton::RightShoulder)));
    eat = either(eat, pad(bound.pad(Action::Eat)));
    // The pad's Back is reported as the Escape key, so code that asks for Escape hears both.
    escape = either(escape, pad(GamepadButton::Back));
  }
  button(input::kJump, jump.first, jump.second);
  button(input::kSprint, sprint.first, sprint.second);
  button(input::kFire1, fire.first, fire.second);
  button(input::kEating, eat.first, eat.second);

  auto putKey = [&](Key which, std::pair<bool, bool> state) {
    if (state.first) keysHeld.insert(which);
    if (state.second) keysPressed.insert(which);
  };
  putKey(Key::Escape, escape);
  // Every other device key is passed through as itself.
  for (std::size_t i = 0; i < ButtonSet<Key>::kCount; ++i) {
    const Key which = static_cast<Key>(i);
    // Already put in above, joined with the pad's Back.
    if (which == Key::Escape) continue;
    putKey(which, keyButton(which));
  }
}

// The order matters: look scaling comes before the scripted values, the movement limit after every
// source has been added, and the gate before the edges are worked out.
void InputKit::beginFrame(float dt) {
  // Devices and on-screen controls first, so the player's look settings apply to them alone.
  AxisMap axes;
  NameSet held = script_.held_;
  // Held buttons are copied because they last, while queued presses are taken because they count
  // once. The clear makes sure the moved-from set is empty.
  NameSet pressed = std::move(script_.pressedSinceFrame_);
  script_.pressedSinceFrame_.clear();
  std::set<Key> keysHeld = script_.keysHeld_;
  std::set<Key> keysPressed = std::move(script_.keysPressedSinceFrame_);
  script_.keysPressedSinceFrame_.clear();

  if (haveDevice_) {
    mergeDevice(axes, held, pressed, keysHeld, keysPressed, dt);
    // The snapshot's edges and movement belong to one frame only.
    device_.keys.beginFrame();
    // If no new snapshot comes before the next frame, held buttons go on holding, but no press or
    // movement is counted again.
    device_.mouse.beginFrame();
    device_.gamepad.beginFrame();
    device_.mouseDelta = {0.0f, 0.0f};
    device_.wheel = 0.0f;
  }
  for (InputControl* c : controls_) {
    c->contributeAxes(axes);
    c->contributeButtons(held, pressed);
  }
  if (auto it = axes.find(input::kMouseX); it != axes.end()) it->second *= settings_.lookScale;
  if (auto it = axes.find(input::kMouseY); it != axes.end()) {
    // With a scale of 1.5 and inverted look, a device value of 2 becomes -3. A scripted 1 added
    // afterwards gives -2.
    it->second *= settings_.lookScale * (settings_.invertLook ? -1.0f : 1.0f);
  }
  for (const auto& [name, value] : script_.axes_) axes[name] += value;
  for (const auto& [name, amount] : script_.pulses_) axes[name] += amount;
  script_.pulses_.clear();

  // W and D together are a stick pushed to the corner, not past it.
  const float h = axes.contains(input::kHorizontal) ? axes[input::kHorizontal] : 0.0f;
  const float v = axes.contains(input::kVertical) ? axes[input::kVertical] : 0.0f;
  // W and D give (1, 1) with length 1.41, which becomes about 0.71 each. Shorter vectors are left
  // alone, so a half-pushed stick stays at half.
  if (const float len = std::hypot(h, v); len > 1.0f) {
    axes[input::kHorizontal] = h / len;
    axes[input::kVertical] = v / len;
  }

  // Asked once per frame. Keys are not gated, so Escape still gets through, nor are names outside
  // the two known lists.
  gatedNow_ = gate_ && gate_();
  if (gatedNow_) {
    for (const auto name : kKnownAxes) {
      if (auto it = axes.find(name); it != axes.end()) it->second = 0.0f;
    }
    for (const auto name : kKnownButtons) {
      // A button held when the gate closes reads as up in this frame. If it is still held when the
      // gate opens, it reads as down again.
      if (auto it = held.find(name); it != held.end()) held.erase(it);
      if (auto it = pressed.find(name); it != pressed.end()) pressed.erase(it);
    }
  }
  axes_ = std::move(axes);

  // Makes an entry for each name seen for the first time. Entries are never removed, so the loop
  // below also reaches buttons missing from this frame's sets and can report their release.
  for (const auto& name : held) buttons_[name];
  for (const auto& name : pressed) buttons_[name];
  for (auto& [name, state] : buttons_) advance(state, held.contains(name), pressed.contains(name));
  for (Key k : keysHeld) keys_[k];
  for (Key k : keysPressed) keys_[k];
  for (auto& [k, state] : keys_) advance(state, keysHeld.contains(k), keysPressed.contains(k));
}

void InputKit::warnUnknown(std::string_view name) const {
  // Each unknown name is logged once, not on every frame that asks for it. A known name that has
  // had no input yet stays quiet.
  if (isKnown(name) || warned_.contains(name)) return;
  warned_.emplace(name);
  log::warning("input: no control is named '" + std::string(name) + "'");
}

float InputKit::GetAxis(std::string_view name) const {
  if (auto it = axes_.find(name); it != axes_.end()) return it->second;
  warnUnknown(name);
  return 0.0f;
}

bool InputKit::GetButton(std::string_view name) const {
  if (auto it = buttons_.find(name); it != buttons_.end()) return it->second.held;
  warnUnknown(name);
  return false;
}

bool InputKit::GetButtonDown(std::string_view name) const {
  if (auto it = buttons_.find(name); it != buttons_.end()) return it->second.down;
  warnUnknown(name);
  return false;
}

bool InputKit::GetButtonUp(std::string_view name) const {
  if (auto it = buttons_.find(name); it != buttons_.end()) return it->second.up;
  warnUnknown(name);
  return false;
}

bool InputKit::GetKey(Key key) const {
  // A key that has never been pressed has no entry and reads as not held. No warning is needed, as
  // a Key can't be misspelt the way a name can.
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.held;
}

bool InputKit::GetKeyDown(Key key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.down;
}

bool InputKit::GetKeyUp(Key key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.up;
}

}  // namespace bt
