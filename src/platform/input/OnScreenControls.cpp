/*
 * Turns finger events on UI elements into axis and button input. The shared base claims one finger
 * per control and hands its position to the pressed, dragged and released hooks, where the stick,
 * pad and button keep their own state. The contribute methods then merge that state into the
 * containers they are given. Pad movement and the button's press flag are cleared as they are
 * read, so they suit one read per frame, while the stick's value stays until the finger moves or
 * is let go.
 */
#include "platform/input/OnScreenControls.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace bt {

// ---------------------------------------------------------------- common

void OnScreenControl::onEnable() {
  kit_ = world().service<InputKit>();
  if (kit_) kit_->addControl(this);
}

void OnScreenControl::onDisable() {
  // The finger goes first, and the pointer is cleared before the hook runs, so isHeld() is already
  // false inside released().
  if (pointer_) {
    pointer_.reset();
    released();
  }
  if (kit_) kit_->removeControl(this);
  kit_ = nullptr;
}

float OnScreenControl::unitsPerPixel() const {
  // Uses the nearest canvas at or above this element. A scale factor of 2 gives 0.5 units per
  // pixel; a world-space canvas, a factor of 0 or no canvas gives 1.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>()) {
      const float k = c->worldSpace ? 1.0f : c->scaleFactor();
      return k > 0.0f ? 1.0f / k : 1.0f;
    }
  }
  return 1.0f;
}

void OnScreenControl::onPointerDown(int pointerId, Vec2 screenPos) {
  if (pointer_ || !isActiveAndEnabled()) return;
  pointer_ = pointerId;
  pressed(screenPos);
}

void OnScreenControl::onPointerDrag(int pointerId, Vec2 screenPos) {
  // An empty optional equals no id, so this also drops events when no finger is held.
  if (pointer_ != pointerId || !isActiveAndEnabled()) return;
  dragged(screenPos);
}

void OnScreenControl::onPointerUp(int pointerId, Vec2 screenPos) {
  if (pointer_ != pointerId) return;
  // Counts the stretch between the last drag and the lift, which the pad would otherwise lose.
  if (isActiveAndEnabled()) dragged(screenPos);
  pointer_.reset();
  released();
}

// ---------------------------------------------------------------- joystick

void Joystick::pressed(Vec2 screenPos) { dragged(screenPos); }

void Joystick::dragged(Vec2 screenPos) {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt || radius <= 0.0f) return;
  Vec2 offset = (screenPos - rt->screenRect().center()) * unitsPerPixel();
  const float len = glm::length(offset);
  // Shortens the offset but keeps its direction: with radius 100, (300, 400) has length 500 and
  // becomes (60, 80), so the value is (0.6, -0.8).
  if (len > radius) offset *= radius / len;
  placeKnob(offset);
  Vec2 v = offset / radius;
  // Only the value is blanked; the knob is already placed and still follows the finger.
  if (glm::length(v) <= deadZone) v = {0.0f, 0.0f};
  value_ = {v.x, -v.y};  // the screen's y grows downwards
}

void Joystick::released() {
  value_ = {0.0f, 0.0f};
  placeKnob({0.0f, 0.0f});
}

void Joystick::placeKnob(Vec2 offsetUnits) {
  if (RectTransform* k = knob.get()) k->anchoredPosition = offsetUnits;
}

void Joystick::contributeAxes(std::map<std::string, float, std::less<>>& axes) {
  // Adds instead of assigning, so several controls can feed one axis.
  axes[horizontalAxis] += value_.x;
  axes[verticalAxis] += value_.y;
}

void Joystick::reflect(Reflector<Joystick>& r) {
  r.field("radius", &Joystick::radius)
      .field("deadZone", &Joystick::deadZone)
      .field("horizontalAxis", &Joystick::horizontalAxis)
      .field("verticalAxis", &Joystick::verticalAxis)
      .field("knob", &Joystick::knob);
}

// ---------------------------------------------------------------- track pad

void TouchPad::dragged(Vec2 screenPos) {
  moved_ += (screenPos - last_) * unitsPerPixel();
  last_ = screenPos;
}

void TouchPad::contributeAxes(std::map<std::string, float, std::less<>>& axes) {
  axes[xAxis] += moved_.x * sensitivity;
  axes[yAxis] += -moved_.y * sensitivity;
  moved_ = {0.0f, 0.0f};
}

void TouchPad::reflect(Reflector<TouchPad>& r) {
  r.field("sensitivity", &TouchPad::sensitivity).field("xAxis", &TouchPad::xAxis).field("yAxis", &TouchPad::yAxis);
}

// ---------------------------------------------------------------- button

void TouchButton::contributeButtons(std::set<std::string, std::less<>>& held,
                                    std::set<std::string, std::less<>>& pressed) {
  if (isHeld()) held.insert(buttonName);
  // A tap that starts and ends between two reads is absent from `held` but still shows up here.
  if (pressedSinceFrame_) pressed.insert(buttonName);
  pressedSinceFrame_ = false;
}

void TouchButton::reflect(Reflector<TouchButton>& r) { r.field("buttonName", &TouchButton::buttonName); }

}  // namespace bt
