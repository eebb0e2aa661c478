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

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Ref.h"
#include "platform/input/InputKit.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace bt {

// Common part: registration with the kit and finger tracking.
class OnScreenControl : public Component, public PointerHandler, public InputControl {
 public:
  // Finger currently held on this control, if any.
  [[nodiscard]] bool isHeld() const { return pointer_.has_value(); }

  void onPointerDown(int pointerId, Vec2 screenPos) override;
  void onPointerDrag(int pointerId, Vec2 screenPos) override;
  void onPointerUp(int pointerId, Vec2 screenPos) override;

 protected:
  void onEnable() override;
  void onDisable() override;
  // Canvas units per screen pixel of this element's canvas.
  [[nodiscard]] float unitsPerPixel() const;

  virtual void pressed(Vec2 screenPos) = 0;
  virtual void dragged(Vec2 screenPos) = 0;
  virtual void released() = 0;

 private:
  InputKit* kit_ = nullptr;
  std::optional<int> pointer_;
};

// A thumb stick: the finger's offset from the element's centre, limited to
// `radius` canvas units, gives the two axes in -1..1 (up is positive). The
// `knob` follows the finger within the radius and returns to the centre.
class Joystick : public OnScreenControl {
 public:
  float radius = 100.0f;  // canvas units
  float deadZone = 0.0f;  // fraction of the radius that still reads as 0
  std::string horizontalAxis = input::kHorizontal;
  std::string verticalAxis = input::kVertical;
  Ref<RectTransform> knob;  // optional

  [[nodiscard]] Vec2 value() const { return value_; }

  void contributeAxes(std::map<std::string, float, std::less<>>& axes) override;
  void contributeButtons(std::set<std::string, std::less<>>&, std::set<std::string, std::less<>>&) override {}

  static void reflect(Reflector<Joystick>& r);

 protected:
  void pressed(Vec2 screenPos) override;
  void dragged(Vec2 screenPos) override;
  void released() override;

 private:
  void placeKnob(Vec2 offsetUnits);
  Vec2 value_{0.0f};
};

// A look pad: finger movement becomes the look axes, `sensitivity` axis units
// per canvas unit moved (up is positive), summed between frames.
class TouchPad : public OnScreenControl {
 public:
  float sensitivity = 0.1f;
  std::string xAxis = input::kMouseX;
  std::string yAxis = input::kMouseY;

  void contributeAxes(std::map<std::string, float, std::less<>>& axes) override;
  void contributeButtons(std::set<std::string, std::less<>>&, std::set<std::string, std::less<>>&) override {}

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

}  // namespace bt
