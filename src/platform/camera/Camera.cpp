#include "platform/camera/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

Camera* Camera::current(const World& world) {
  Camera* best = nullptr;
  for (Camera* c : world.findObjectsOfType<Camera>()) {
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

Camera* Camera::main(const World& world) {
  for (Camera* c : world.findObjectsOfType<Camera>()) {
    if (c->gameObject().compareTag("MainCamera")) return c;
  }
  return nullptr;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Vec3 eye = t.position();
  // Scale on the camera object must not squash the view. The scenes are
  // authored left-handed (looking down +Z, +X is on the right); GL's eye space
  // is right-handed, so the view mirrors X to keep +X on the screen's right.
  const Mat4 mirrorX = glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f));
  return mirrorX * glm::lookAt(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
  return view().projection(aspect);
}

CameraView Camera::view() const {
  CameraView v;
  v.view = viewMatrix();
  v.verticalFovDegrees = fieldOfView;
  v.nearPlane = nearClipPlane;
  v.farPlane = farClipPlane;
  v.position = transform().position();
  return v;
}

std::optional<CameraView> currentCameraView(const World& world) {
  if (const Camera* c = Camera::current(world)) return c->view();
  return std::nullopt;
}

void Camera::reflect(Reflector<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("depth", &Camera::depth);
}

}  // namespace bt
