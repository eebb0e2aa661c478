#include "platform/camera/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/RayCaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"

namespace bt {

void FollowCamera::setAngles(float yawDegrees, float pitchDegrees) {
  yaw_ = yawDegrees;
  pitch_ = pitchDegrees;
}

void FollowCamera::start() {
  const Vec3 e = transform().eulerAngles();
  yaw_ = e.y;
  pitch_ = e.x;
}

void FollowCamera::lateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const InputKit* kit = world().service<InputKit>();
  if (kit) {
    yaw_ += kit->GetAxis(input::kMouseX) * xSpeed;
    pitch_ -= kit->GetAxis(input::kMouseY) * ySpeed;
  }
  yaw_ = std::remainder(yaw_, 360.0f);
  // A scene that gives the limits the wrong way round still gets a usable range.
  pitch_ = std::clamp(pitch_, std::min(minVerticalAngle, maxVerticalAngle), std::max(minVerticalAngle, maxVerticalAngle));
  distance = std::clamp(distance, std::min(minDistance, maxDistance), std::max(minDistance, maxDistance));

  const Quat rotation = quatFromEulerDegrees({pitch_, yaw_, 0.0f});
  const Vec3 pivot = t->position() + Vec3(0.0f, targetHeight, 0.0f);
  const Vec3 back = rotation * -kForward;
  float reach = distance;
  if (const RayCaster* caster = world().service<RayCaster>(); caster && reach > 0.0f) {
    if (auto hit = caster->cast(pivot, back, reach, wallTag)) reach = std::max(hit->distance - wallOffset, 0.0f);
  }
  transform().setPositionAndRotation(pivot + back * reach, rotation);

  if (kit && (kit->GetAxis(input::kHorizontal) != 0.0f || kit->GetAxis(input::kVertical) != 0.0f)) {
    t->setRotation(glm::angleAxis(glm::radians(yaw_), kUp));
  }
}

void FollowCamera::reflect(Reflector<FollowCamera>& r) {
  r.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("minDistance", &FollowCamera::minDistance)
      .field("maxDistance", &FollowCamera::maxDistance)
      .field("targetHeight", &FollowCamera::targetHeight)
      .field("minVerticalAngle", &FollowCamera::minVerticalAngle)
      .field("maxVerticalAngle", &FollowCamera::maxVerticalAngle)
      .field("xSpeed", &FollowCamera::xSpeed)
      .field("ySpeed", &FollowCamera::ySpeed)
      .field("wallOffset", &FollowCamera::wallOffset)
      .field("wallTag", &FollowCamera::wallTag);
}

}  // namespace bt
