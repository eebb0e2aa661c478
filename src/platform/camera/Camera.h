#pragma once
// A camera: what the renderer looks through.
//
// Which camera renders: of the cameras that are enabled on active objects, the
// one with the highest depth; among equal depths the first in creation order.
// So switching camera objects on and off is how the game switches views (play
// camera, fly-in camera, success camera).

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace bt {

class World;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;

  // The camera that renders now, or null when none is live.
  [[nodiscard]] static Camera* current(const World& world);
  // The first live camera whose object is tagged "MainCamera", or null.
  [[nodiscard]] static Camera* main(const World& world);

  // World -> camera matrix (looking along the object's forward, +Z).
  [[nodiscard]] Mat4 viewMatrix() const;
  [[nodiscard]] Mat4 projectionMatrix(float aspect) const;
  // What the renderer needs of this camera for one frame.
  [[nodiscard]] CameraView view() const;

  static void reflect(Reflector<Camera>& r);
};

// The view of Camera::current, or none (the frame then shows only the UI).
[[nodiscard]] std::optional<CameraView> currentCameraView(const World& world);

}  // namespace bt
