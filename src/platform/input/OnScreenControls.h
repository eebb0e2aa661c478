#pragma once
// On-screen controls of the touch-controls kit, as UI elements.
//
// Each sits on a UI element that the UiSystem hit-tests (a RectTransform and a
// raycast-target Graphic on it or a child), takes the first finger that goes
// down on it, and feeds the world's InputKit while it is active and enabled.
// Switching a control off lets go of its finger: its axes return to 0 and its
// button is released, so hiding the joystick never leaves the player running.
// A control joins the kit when it comes alive, so the InputKit service must be
// set before the scene with the controls loads (WorldKit does that).
//
// A `touchOnly` control (the default) is drawn and takes fingers only while
// the kit says touch was the last device used: a key, the mouse or a pad hides
// it at once (letting go of its finger), a touch shows it again. A finger that
// stayed down while a control was hidden or switched off (eating, a bite) is
// taken up again by a control that `takesHeldPointers()` as soon as it is back
// under it: the thumb on the stick need not be lifted.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Ref.h"
#include "platform/input/InputKit.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace bt {

// Common part: registration with the kit and finger tracking.
class OnScreenControl : public Component, public PointerHandler, public InputControl {
 public:
  bool touchOnly = true;

  // Finger currently held on this control, if any.
  [[nodiscard]] bool isHeld() const { return pointer_.has_value(); }
  // Drawn and hit now (see touchOnly).
  [[nodiscard]] bool shownNow() const { return shown_; }

  void onPointerDown(int pointerId, Vec2 screenPos) override;
  void onPointerDrag(int pointerId, Vec2 screenPos) override;
  void onPointerUp(int pointerId, Vec2 screenPos) override;

 protected:
  void onEnable() override;
  void onDisable() override;
  void deviceChanged(InputDevice) override { showForDevice(); }
  [[nodiscard]] InputKit* kit() const { return kit_; }
  // Canvas units per screen pixel of this element's canvas.
  [[nodiscard]] float unitsPerPixel() const;

  virtual void pressed(Vec2 screenPos) = 0;
  virtual void dragged(Vec2 screenPos) = 0;
  virtual void released() = 0;
  // A finger held since before this control came back: by default as a new press.
  virtual void resumed(Vec2 screenPos) { pressed(screenPos); }
  // Switched off with a finger on it: by default as a release. The finger may
  // come back to it (resumed) or lift meanwhile (lostFinger).
  virtual void suspended() { released(); }
  virtual void lostFinger() {}

 private:
  void letGo();
  void showForDevice();
  void show(bool on);

  InputKit* kit_ = nullptr;
  std::optional<int> pointer_;
  bool shown_ = true;
  std::vector<Ref<Graphic>> hidden_;  // what show(false) switched off, to switch on again
};

// A thumb stick: the finger's offset from the stick's centre, limited to
// `radius` canvas units, gives the two axes in -1..1 (up is positive), the
// length past `deadZone` scaled back to 0..1 so speed follows the push
// smoothly. The `knob` follows the finger within the radius and returns to the
// centre.
//
// With a `base` and `floating` on, the element is only the area that takes
// the thumb (say the left half of the screen): the base, with its knob, jumps
// under the thumb where it lands and goes back to its resting place when the
// thumb lifts. Without (or with floating off, or the kit's fixedStick set)
// the stick stays where it is drawn and its centre is the base's (or the
// element's) centre.
class Joystick : public OnScreenControl {
 public:
  float radius = 100.0f;  // canvas units
  float deadZone = 0.0f;  // fraction of the radius that still reads as 0
  bool floating = false;
  Ref<RectTransform> base;  // optional: the drawn ring
  std::string horizontalAxis = input::kHorizontal;
  std::string verticalAxis = input::kVertical;
  Ref<RectTransform> knob;  // optional

  [[nodiscard]] Vec2 value() const { return value_; }
  // Where the stick's centre is now, in screen pixels.
  [[nodiscard]] Vec2 centre() const;
  // The base's resting place moved (the layout changed); a base under a thumb stays there till it lifts.
  void restAt(Vec2 anchoredPosition);

  void contributeAxes(std::map<std::string, float, std::less<>>& axes) override;
  void contributeButtons(std::set<std::string, std::less<>>&, std::set<std::string, std::less<>>&) override {}
  bool takesHeldPointers() const override { return true; }

  static void reflect(Reflector<Joystick>& r);

 protected:
  void start() override;
  void pressed(Vec2 screenPos) override;
  void dragged(Vec2 screenPos) override;
  void released() override;
  void resumed(Vec2 screenPos) override;
  void suspended() override;
  void lostFinger() override { placeBase(std::nullopt); }

 private:
  void placeKnob(Vec2 offsetUnits);
  void placeBase(std::optional<Vec2> screenCentre);
  [[nodiscard]] bool floatsNow() const;
  Vec2 value_{0.0f};
  Vec2 baseRest_{0.0f};
  bool baseMoved_ = false;  // the base stands where a thumb put it
};

// A look pad: finger movement becomes the look axes, `sensitivity` axis units
// per point moved (ScreenInfo::pixelsPerPoint; up is positive), summed between
// frames: a drag turns the view as far whatever the screen or the frame rate.
class TouchPad : public OnScreenControl {
 public:
  float sensitivity = 0.1f;
  std::string xAxis = input::kMouseX;
  std::string yAxis = input::kMouseY;

  void contributeAxes(std::map<std::string, float, std::less<>>& axes) override;
  void contributeButtons(std::set<std::string, std::less<>>&, std::set<std::string, std::less<>>&) override {}
  // A finger that landed while the pad was hidden looks around from where it is now.
  bool takesHeldPointers() const override { return true; }

  static void reflect(Reflector<TouchPad>& r);

 protected:
  void pressed(Vec2 screenPos) override { last_ = screenPos; }
  void dragged(Vec2 screenPos) override;
  void released() override {}

 private:
  Vec2 last_{0.0f};
  Vec2 moved_{0.0f};  // canvas units since the last frame
};

// A named button, held while a finger is on it.
class TouchButton : public OnScreenControl {
 public:
  std::string buttonName = input::kJump;

  void contributeAxes(std::map<std::string, float, std::less<>>&) override {}
  void contributeButtons(std::set<std::string, std::less<>>& held, std::set<std::string, std::less<>>& pressed) override;

  static void reflect(Reflector<TouchButton>& r);

 protected:
  void pressed(Vec2) override { pressedSinceFrame_ = true; }
  void dragged(Vec2) override {}
  void released() override {}

 private:
  bool pressedSinceFrame_ = false;
};

// A UI element (a button, say) that only a finger can press: drawn and hit only
// while touch is the device in hand, as the touch-only controls are, switching
// at once when the device changes (the first touch already finds it). For what
// a held mouse or a pad can't reach on the screen.
class FingerOnly : public Component, public InputControl {
 public:
  void contributeAxes(std::map<std::string, float, std::less<>>&) override {}
  void contributeButtons(std::set<std::string, std::less<>>&, std::set<std::string, std::less<>>&) override {}
  void deviceChanged(InputDevice) override { showForDevice(); }

  static void reflect(Reflector<FingerOnly>&) {}

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void showForDevice();

  InputKit* kit_ = nullptr;
  bool shown_ = true;
  std::vector<Ref<Graphic>> hidden_;
};

}  // namespace bt
