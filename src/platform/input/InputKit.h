#pragma once
// The touch-controls kit: named axes, named buttons and keys, merged each frame
// from three kinds of source.
//
//   - the script: what tests and the bot set (ScriptedInput, through script());
//   - the device snapshot handed over by the app each frame (setDeviceInput);
//   - on-screen controls (Joystick, TouchPad, TouchButton) that register here.
//
// The merge runs in a FrameStart system, so every update of a frame sees the
// same values. "Down" and "Up" are true for exactly the one frame in which the
// merged state changed; a press and release that both happen between two frames
// still count as one held frame (Down in it, Up in the next), so a short tap is
// never lost. Axes from several sources add up; the move pair ("Horizontal",
// "Vertical") is then kept within the unit circle, as a thumb stick would; look
// axes ("Mouse X", "Mouse Y", "Mouse ScrollWheel") are per-frame amounts.
//
// The gameplay gate: while the game has its controls hidden (cut scenes,
// panels, locks), the gate predicate answers true and every named control
// reads as at rest, whichever source drives it. Keys pass through, because
// panels and the pause key still need them.
//
// Main thread only. Destroy the world before the kit (the world's objects may
// still talk to the kit while they go); a kit destroyed first leaves its frame
// system inert but its service pointer set, so don't step the world after that.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Bindings.h"
#include "platform/input/DeviceInput.h"

namespace bt {

class World;

namespace input {
inline constexpr const char* kHorizontal = "Horizontal";
inline constexpr const char* kVertical = "Vertical";
inline constexpr const char* kMouseX = "Mouse X";
inline constexpr const char* kMouseY = "Mouse Y";
// Wheel notches this frame, positive away from the player (zoom in).
inline constexpr const char* kScrollWheel = "Mouse ScrollWheel";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kSprint = "Sprint";
inline constexpr const char* kFire1 = "Fire1";
inline constexpr const char* kEating = "Eating";
}  // namespace input

// Programmable input. Values set here are taken at the next frame start.
// Held buttons and keys stay held until released; axes keep their value until
// set again (look axes too: set them back to 0 to stop turning).
class ScriptedInput {
 public:
  void setAxis(std::string_view name, float value);
  // Adds `amount` to the axis for the next frame only (a look swipe); sums when repeated.
  void pulseAxis(std::string_view name, float amount);
  void pressButton(std::string_view name);
  void releaseButton(std::string_view name);
  void setButton(std::string_view name, bool held) { held ? pressButton(name) : releaseButton(name); }
  // Press and release before the next frame: Down and Up both show in that frame.
  void tapButton(std::string_view name);
  void pressKey(Key key);
  void releaseKey(Key key);
  void tapKey(Key key);
  // Axes to 0, everything released.
  void releaseAll();

 private:
  friend class InputKit;
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, float, std::less<>> pulses_;
  std::set<std::string, std::less<>> held_;
  std::set<std::string, std::less<>> pressedSinceFrame_;
  std::set<Key> keysHeld_;
  std::set<Key> keysPressedSinceFrame_;
};

// The kind of device the player used last: hints and the on-screen controls follow it.
enum class InputDevice : std::uint8_t { KeyboardMouse, Gamepad, Touch };

// An on-screen control feeding the kit (joystick, track pad, button).
class InputControl {
 public:
  virtual ~InputControl() = default;
  // Adds this control's axis values (look axes: the amount since the last call).
  virtual void contributeAxes(std::map<std::string, float, std::less<>>& axes) = 0;
  // Adds the buttons held now, and those pressed at all since the last call.
  virtual void contributeButtons(std::set<std::string, std::less<>>& held,
                                 std::set<std::string, std::less<>>& pressed) = 0;
  // The device in hand changed (see InputKit::lastDevice).
  virtual void deviceChanged(InputDevice) {}
};

struct InputKitSettings {
  float mouseSensitivity = 0.1f;       // "Mouse X/Y" per pixel of mouse movement
  float gamepadLookSpeed = 20.0f;      // "Mouse X/Y" per second at full right-stick deflection
  float gamepadDeadZone = 0.15f;       // stick values below this read as 0
  bool mouseLookOnlyOffUi = true;      // a left-button drag that began over UI doesn't turn the view
  float lookScale = 1.0f;              // the player's look speed, on every device (not on the script)
  bool invertLook = false;             // up on the mouse or stick looks down
  bool fixedStick = false;             // the player's choice: no on-screen stick comes under the thumb
  input::Bindings bindings = input::Bindings::defaults();  // the player's keys and pad buttons
  // The touch layout the player chose (see TouchLayout): the stick's size and opacity, and
  // the left-handed mirror image (the stick on the right, the buttons on the left).
  float stickScale = 1.0f;
  float stickOpacity = 1.0f;
  bool leftHanded = false;
  // The device the game starts with, before anything is used: a touch screen's
  // builds start with Touch (the on-screen controls shown).
  InputDevice startDevice = InputDevice::KeyboardMouse;
};

class InputKit {
 public:
  // Installs the frame-start merge into `world`.
  explicit InputKit(World& world, InputKitSettings settings = {});
  ~InputKit();
  InputKit(const InputKit&) = delete;
  InputKit& operator=(const InputKit&) = delete;

  // ---- what the game reads ----
  [[nodiscard]] float GetAxis(std::string_view name) const;
  [[nodiscard]] bool GetButton(std::string_view name) const;
  [[nodiscard]] bool GetButtonDown(std::string_view name) const;
  [[nodiscard]] bool GetButtonUp(std::string_view name) const;
  [[nodiscard]] bool GetKey(Key key) const;
  [[nodiscard]] bool GetKeyDown(Key key) const;
  [[nodiscard]] bool GetKeyUp(Key key) const;
  // What the keyboard typed this frame (UTF-8), for text fields; empty without a device.
  [[nodiscard]] const std::string& typedText() const { return device_.text; }

  // ---- sources ----
  ScriptedInput& script() { return script_; }
  // The device layer's snapshot for the coming frame (copied). Call before World::step.
  void setDeviceInput(const DeviceInput& snapshot);
  // On-screen controls register while they are live (see Joystick.h).
  void addControl(InputControl* control);
  void removeControl(InputControl* control);

  InputKitSettings& settings() { return settings_; }
  [[nodiscard]] const InputKitSettings& settings() const { return settings_; }

  // The device used last, seen in the device snapshots (not the script): a key,
  // a mouse move, click or wheel is KeyboardMouse; a pad button or a stick past
  // its dead zone is Gamepad; a finger going down is Touch. Updated when the
  // snapshot is handed over, so the on-screen controls are there for the very
  // finger that brought them back.
  [[nodiscard]] InputDevice lastDevice() const { return started_ ? lastDevice_ : settings_.startDevice; }
  // The on-screen controls are drawn (and take fingers) only while touch is the last device.
  [[nodiscard]] bool touchControlsShown() const { return lastDevice() == InputDevice::Touch; }
  // Tests and the bot may say which device they play as.
  void setLastDevice(InputDevice d);

  // While `gated` answers true, the named controls read as at rest (see top).
  // One owner at a time; clearGameplayGate(owner) only clears its own.
  void setGameplayGate(const void* owner, std::function<bool()> gated);
  void clearGameplayGate(const void* owner);
  // Whether this frame's controls were gated.
  [[nodiscard]] bool gameplayGated() const { return gatedNow_; }
  // Whether a gate is set and open right now: the player is steering.
  [[nodiscard]] bool steeringNow() const { return gate_ && !gate_(); }

  // The merge; the FrameStart system calls it. Public for tests of a world-less kit.
  void beginFrame(float unscaledDeltaTime);

 private:
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  void mergeDevice(std::map<std::string, float, std::less<>>& axes, std::set<std::string, std::less<>>& held,
                   std::set<std::string, std::less<>>& pressed, std::set<Key>& keysHeld, std::set<Key>& keysPressed,
                   float dt);
  static void advance(ButtonState& s, bool heldNow, bool pressedSince);
  void warnUnknown(std::string_view name) const;
  void noticeDevice(const DeviceInput& d);

  World* world_;
  std::shared_ptr<InputKit*> token_;  // the frame system runs only while this lives
  InputKitSettings settings_;
  ScriptedInput script_;
  DeviceInput device_;
  bool haveDevice_ = false;
  bool mouseDownOverUi_ = false;
  std::vector<InputControl*> controls_;
  const void* gateOwner_ = nullptr;
  std::function<bool()> gate_;
  bool gatedNow_ = false;
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
  bool started_ = false;  // lastDevice_ holds a device seen (or set), not the start setting

  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<Key, ButtonState> keys_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace bt
