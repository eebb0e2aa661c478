#pragma once
// For a HUD box that steps out of the way of what it must not cover (the hint
// box, the award toast): its place from the scene, and world points seen as
// canvas units through the camera that draws the frame.

#include <optional>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace bt {

class Canvas;
class Camera;
class World;

class ScreenBox {
 public:
  // Puts `rt` back where the scene placed it (taken the first time) and returns
  // the canvas it lies on; null when it lies on none (and `rt` is left as it is).
  const Canvas* restore(RectTransform& rt);
  // Puts `rt` at `r` (canvas units on `area`, y down).
  static void moveTo(RectTransform& rt, const Rect& r, const Rect& area);

 private:
  struct Place {
    Vec2 anchorMin, anchorMax, pivot, position;
  };
  std::optional<Place> scene_;
};

// World points in canvas units (y down), with the projection the renderer draws
// the current camera with; points behind the lens have none.
class CanvasProjection {
 public:
  CanvasProjection(World& world, float canvasScale);
  [[nodiscard]] bool valid() const { return camera_ != nullptr; }
  [[nodiscard]] std::optional<Vec2> operator()(const Vec3& p) const;

 private:
  const Camera* camera_ = nullptr;
  Mat4 viewProj_{1.0f};
  Vec2 pixels_{0.0f};
  float scale_ = 1.0f;
};

}  // namespace bt
