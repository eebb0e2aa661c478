/*
 * Turns fingers on UI elements into axis values and buttons for the input kit. A control registers
 * with the kit while enabled, follows one finger at a time from press through drag to release, and
 * keeps the result until the kit collects it through the contribute calls. A stick's value
 * persists while the thumb rests, whereas pad movement and button presses are cleared once
 * collected. The last device used decides whether touch-only graphics are on, and hiding a control
 * also drops its finger.
 */
#include "platform/input/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace bt {

// ---------------------------------------------------------------- common

void OnScreenControl::onEnable() {
  kit_ = world().service<InputKit>();
  if (kit_) kit_->addControl(this);
  showForDevice();
}

// The finger is forgotten before suspended() runs, so isHeld() is already false there. This takes
// the suspended() path, not released(), which lets a stick leave its base where the thumb put it.
void OnScreenControl::onDisable() {
  if (pointer_) {
    pointer_.reset();
    suspended();
  }
  if (kit_) kit_->removeControl(this);
  kit_ = nullptr;
}

void OnScreenControl::letGo() {
  if (!pointer_) return;
  pointer_.reset();
  released();
}

void OnScreenControl::showForDevice() {
  const bool want = !touchOnly || !kit_ || kit_->touchControlsShown();
  // Acts on a change only: hiding twice would clear `hidden_` and then find those graphics already
  // off, so nothing would come back on.
  if (want != shown_) show(want);
}

namespace {
// Hidden graphics are neither drawn nor hit, so a hidden control takes no mouse click on a desktop.
// `hidden` keeps what was switched off, to switch on again (and nothing the scene had off already).
void showGraphics(GameObject& root, bool on, std::vector<Ref<Graphic>>& hidden) {
  if (!on) {
    hidden.clear();
    for (Graphic* g : root.getComponentsInChildren<Graphic>(true)) {
      // A graphic that is already off is left out of the list, so showing the control later
      // doesn't switch it on.
      if (!g->enabled()) continue;
      g->setEnabled(false);
      hidden.push_back(g->ref<Graphic>());
    }
    return;
  }
  for (const Ref<Graphic>& g : hidden) {
    // A graphic may have gone since it was hidden; its reference then gives null and is skipped.
    if (Graphic* graphic = g.get()) graphic->setEnabled(true);
  }
  hidden.clear();
}
}  // namespace

void OnScreenControl::show(bool on) {
  shown_ = on;
  if (!on) letGo();
  showGraphics(gameObject(), on, hidden_);
}

float OnScreenControl::unitsPerPixel() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().getComponent<Canvas>()) {
      const float k = c->worldSpace ? 1.0f : c->scaleFactor();
      return k > 0.0f ? 1.0f / k : 1.0f;
    }
  }
  return 1.0f;
}

void OnScreenControl::onPointerDown(int pointerId, Vec2 screenPos) {
  // A second finger is ignored while the first is held.
  if (pointer_ || !isActiveAndEnabled() || !shown_) return;
  pointer_ = pointerId;
  pressed(screenPos);
}

void OnScreenControl::onPointerDrag(int pointerId, Vec2 screenPos) {
  if (!isActiveAndEnabled() || !shown_) return;
  if (!pointer_ && takesHeldPointers()) {
    // The finger that went down on this control before it was switched off and on again.
    pointer_ = pointerId;
    resumed(screenPos);
    return;
  }
  if (pointer_ != pointerId) return;
  dragged(screenPos);
}

void OnScreenControl::onPointerUp(int pointerId, Vec2 screenPos) {
  // With no finger held, the comparison below is unequal for every id, so lostFinger() is all that
  // happens. It lets a stick suspended under a thumb send its base home.
  if (!pointer_) lostFinger();
  if (pointer_ != pointerId) return;
  // The lift position counts as a last drag, so movement since the previous drag event still
  // reaches a pad.
  if (isActiveAndEnabled()) dragged(screenPos);
  pointer_.reset();
  released();
}

// ---------------------------------------------------------------- joystick

void Joystick::start() {
  if (RectTransform* b = base.get()) baseRest_ = b->anchoredPosition;
}

void Joystick::restAt(Vec2 anchoredPosition) {
  baseRest_ = anchoredPosition;
  if (RectTransform* b = base.get(); b && !baseMoved_) b->anchoredPosition = baseRest_;
}

Vec2 Joystick::centre() const {
  if (const RectTransform* b = base.get()) return b->screenRect().center();
  const auto* rt = gameObject().getComponent<RectTransform>();
  return rt ? rt->screenRect().center() : Vec2(0.0f);
}

// Moves the base under a screen point, or back to rest when given none. `baseMoved_` records which
// of the two holds.
void Joystick::placeBase(std::optional<Vec2> screenCentre) {
  RectTransform* b = base.get();
  if (!b) return;
  if (!screenCentre) {
    b->anchoredPosition = baseRest_;
    baseMoved_ = false;
    return;
  }
  // Screen pixels to the base's anchored position: shift it by the gap, in canvas units.
  b->anchoredPosition += (*screenCentre - b->screenRect().center()) * unitsPerPixel();
  baseMoved_ = true;
}

bool Joystick::floatsNow() const { return floating && base.get() && !(kit() && kit()->settings().fixedStick); }

void Joystick::pressed(Vec2 screenPos) {
  if (floatsNow()) placeBase(screenPos);
  dragged(screenPos);
}

void Joystick::resumed(Vec2 screenPos) {
  // Back after eating or a bite: the thumb still pushes from where the stick stood.
  if (floatsNow() && !baseMoved_) placeBase(screenPos);
  dragged(screenPos);
}

// Works in canvas units from the current centre, so a floating base has to be placed first. With
// radius 100 and dead zone 0.2, a finger 60 units to the right gives a push of 0.6 and an axis of
// (0.6 - 0.2) / 0.8 = 0.5.
void Joystick::dragged(Vec2 screenPos) {
  if (radius <= 0.0f) return;
  Vec2 offset = (screenPos - centre()) * unitsPerPixel();
  const float len = glm::length(offset);
  if (len > radius) offset *= radius / len;
  placeKnob(offset);
  Vec2 v = offset / radius;
  const float pushed = glm::length(v);
  // The cap at 0.95 keeps the divisor below above zero. A push of exactly 0 falls in the `<=`
  // case, so it is never divided by.
  const float zone = std::clamp(deadZone, 0.0f, 0.95f);
  v = pushed <= zone ? Vec2(0.0f) : v * ((pushed - zone) / (1.0f - zone) / pushed);
  value_ = {v.x, -v.y};  // the screen's y grows downwards
}

void Joystick::suspended() {
  // The ring stays where the thumb put it: the thumb may still be there when the stick is back.
  value_ = {0.0f, 0.0f};
  placeKnob({0.0f, 0.0f});
}

void Joystick::released() {
  value_ = {0.0f, 0.0f};
  placeKnob({0.0f, 0.0f});
  placeBase(std::nullopt);
}

void Joystick::placeKnob(Vec2 offsetUnits) {
  if (RectTransform* k = knob.get()) k->anchoredPosition = offsetUnits;
}

// Adds to the axis, so other sources of the same name still count. The value is kept, as a resting
// thumb sends no new drags.
void Joystick::contributeAxes(std::map<std::string, float, std::less<>>& axes) {
  axes[horizontalAxis] += value_.x;
  axes[verticalAxis] += value_.y;
}

void Joystick::reflect(Reflector<Joystick>& r) {
  r.field("radius", &Joystick::radius)
      .field("deadZone", &Joystick::deadZone)
      .field("floating", &Joystick::floating)
      .field("base", &Joystick::base)
      .field("touchOnly", &Joystick::touchOnly)
      .field("horizontalAxis", &Joystick::horizontalAxis)
      .field("verticalAxis", &Joystick::verticalAxis)
      .field("knob", &Joystick::knob);
}

// ---------------------------------------------------------------- track pad

void TouchPad::dragged(Vec2 screenPos) {
  const ScreenInfo* screen = world().service<ScreenInfo>();
  const float ppp = screen && screen->pixelsPerPoint > 0.0f ? screen->pixelsPerPoint : 1.0f;
  moved_ += (screenPos - last_) / ppp;
  last_ = screenPos;
}

void TouchPad::contributeAxes(std::map<std::string, float, std::less<>>& axes) {
  axes[xAxis] += moved_.x * sensitivity;
  axes[yAxis] += -moved_.y * sensitivity;
  // Cleared on reading, so each movement is handed over once; a second call in the same frame
  // would add nothing.
  moved_ = {0.0f, 0.0f};
}

void TouchPad::reflect(Reflector<TouchPad>& r) {
  r.field("sensitivity", &TouchPad::sensitivity)
      .field("xAxis", &TouchPad::xAxis)
      .field("yAxis", &TouchPad::yAxis)
      .field("touchOnly", &TouchPad::touchOnly);
}

// ---------------------------------------------------------------- button

void TouchButton::contributeButtons(std::set<std::string, std::less<>>& held,
                                    std::set<std::string, std::less<>>& pressed) {
  if (isHeld()) held.insert(buttonName);
  // Set on press and kept through the release, so a tap shorter than a frame is still reported.
  if (pressedSinceFrame_) pressed.insert(buttonName);
  pressedSinceFrame_ = false;
}

void TouchButton::reflect(Reflector<TouchButton>& r) {
  r.field("buttonName", &TouchButton::buttonName).field("touchOnly", &TouchButton::touchOnly);
}

// ---------------------------------------------------------------- finger only

void FingerOnly::onEnable() {
  kit_ = world().service<InputKit>();
  if (kit_) kit_->addControl(this);
  showForDevice();
}

// `shown_` and `hidden_` are kept, so graphics hidden now can still be restored after the next
// enable.
void FingerOnly::onDisable() {
  if (kit_) kit_->removeControl(this);
  kit_ = nullptr;
}

void FingerOnly::showForDevice() {
  const bool want = !kit_ || kit_->touchControlsShown();
  if (want == shown_) return;
  shown_ = want;
  showGraphics(gameObject(), want, hidden_);
}

}  // namespace bt
