/*
 * Moves a HUD box between its scene placement and a computed rectangle, and projects world points
 * into the same canvas units. Call restore before the first moveTo, since it records the placement
 * it later brings back.
 */
#include "level/ScreenBox.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace bt {

const Canvas* ScreenBox::restore(RectTransform& rt) {
  const Canvas* canvas = nullptr;
  for (const Transform* t = &rt.gameObject().transform(); t && !canvas; t = t->parent()) {
    canvas = t->gameObject().getComponent<Canvas>();
  }
  if (!canvas) return nullptr;
  // Taken once, so a place set later by moveTo is not mistaken for the scene's.
  if (!scene_) scene_ = Place{rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition};
  rt.anchorMin = scene_->anchorMin;
  rt.anchorMax = scene_->anchorMax;
  rt.pivot = scene_->pivot;
  rt.anchoredPosition = scene_->position;
  return canvas;
}

void ScreenBox::moveTo(RectTransform& rt, const Rect& r, const Rect& area) {
  rt.anchorMin = rt.anchorMax = Vec2(0.0f);
  rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = Vec2(r.x - area.x, r.y - area.y);
}

CanvasProjection::CanvasProjection(World& world, float canvasScale)
    : camera_(Camera::current(world)), scale_(canvasScale) {
  if (!camera_) return;
  const auto* screen = world.service<ScreenInfo>();
  pixels_ = screen ? screen->size : Vec2(1280.0f, 720.0f);
  viewProj_ = camera_->view().viewProjection(pixels_.x / std::max(pixels_.y, 1.0f));
}

// The depth test comes before the division by w. On a 1280 by 720 screen at scale 2, the centre
// (0, 0) maps to (320, 180); y is flipped to run down.
std::optional<Vec2> CanvasProjection::operator()(const Vec3& p) const {
  if (!camera_) return std::nullopt;
  const Vec4 clip = viewProj_ * Vec4(p, 1.0f);
  if (clip.w <= camera_->nearClipPlane) return std::nullopt;
  const Vec2 ndc = Vec2(clip) / clip.w;
  return Vec2((ndc.x + 1.0f) * 0.5f * pixels_.x / scale_, (1.0f - ndc.y) * 0.5f * pixels_.y / scale_);
}

}  // namespace bt
