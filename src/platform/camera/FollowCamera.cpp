#include "platform/camera/FollowCamera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/camera/RayCaster.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/ui/Canvas.h"

namespace bt {

namespace {
const std::array<std::string, 3> kPassTags = {"Player", "Ally", "Enemy"};
constexpr std::string_view kFollowerTag = "Ally";
// Easing into a raised view over a follower is quick; settling back is not.
constexpr float kLiftInTime = 0.1f;
// The line of sight to the pivot kept clear of a follower's top, beyond what
// the view cone widens to near the camera.
constexpr float kSightClearance = 0.05f;

// Moves `value` toward `goal` by the share a first-order ease covers in dt,
// but at least `minSpeed` per second, so the ease ends instead of creeping.
float ease(float value, float goal, float dt, float time, float minSpeed) {
  const float gap = goal - value;
  if (!(time > 0.0f)) return goal;
  const float step = std::max(std::abs(gap) * (1.0f - std::exp(-dt / time)), minSpeed * dt);
  return std::abs(gap) <= step ? goal : value + std::copysign(step, gap);
}

// How far along `back` from the pivot (the top of the body's upright line,
// `height` long) a point first lies `clearance` away from that line. Above the
// pivot the pivot is nearest; below it the line beside it, then its foot.
float bodyReach(const Vec3& back, float clearance, float height) {
  const float down = std::max(-back.y, 0.0f);
  if (down <= 0.0f) return clearance;
  const float across = std::sqrt(std::max(1.0f - down * down, 0.0f));
  if (clearance * down <= height * across) return clearance / across;
  return height * down + std::sqrt(std::max(clearance * clearance - height * height * across * across, 0.0f));
}
}  // namespace

// The view at one pitch: which way the camera stands from the pivot and how
// much room it has there.
struct FollowCamera::Placement {
  Quat rotation = glm::identity<Quat>();
  Vec3 back{0.0f, 0.0f, -1.0f};
  float free = 0.0f;  // how far back the surfaces leave room (at least the wanted distance is looked at)
  float body = 0.0f;  // how far back the near-plane sphere is clear of the target's body
  [[nodiscard]] bool roomy() const { return free >= body - 1e-4f; }
};

void FollowCamera::setAngles(float yawDegrees, float pitchDegrees) {
  yaw_ = yawDegrees;
  pitch_ = pitchDegrees;
}

void FollowCamera::start() {
  const Vec3 e = transform().eulerAngles();
  yaw_ = e.y;
  pitch_ = e.x;
  zoomGoal_ = distance;
  lastDistance_ = distance;
}

float FollowCamera::probeRadius() const {
  const Camera* cam = gameObject().getComponent<Camera>();
  const float nearPlane = cam ? cam->nearClipPlane : 0.3f;
  const float fov = cam ? cam->fieldOfView : 60.0f;
  float aspect = 16.0f / 9.0f;
  if (const ScreenInfo* screen = world().service<ScreenInfo>(); screen && screen->size.y > 0.0f) {
    aspect = screen->size.x / screen->size.y;
  }
  const float halfHeight = nearPlane * std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) * 0.5f);
  return halfHeight * std::sqrt(1.0f + aspect * aspect);
}

void FollowCamera::zoom(float wheel, float dt) {
  const float lo = std::min(minDistance, maxDistance);
  const float hi = std::max(minDistance, maxDistance);
  if (distance != lastDistance_) {
    // The game placed the camera: that distance holds from now, wheel or not.
    distance = std::clamp(distance, lo, hi);
    zoomGoal_ = distance;
  }
  if (wheel != 0.0f && std::isfinite(wheel)) {
    const float step = (hi - lo) / std::max(zoomNotches, 1.0f);
    zoomGoal_ -= wheel * step;
  }
  zoomGoal_ = std::clamp(zoomGoal_, lo, hi);
  distance = std::clamp(ease(std::clamp(distance, lo, hi), zoomGoal_, dt, zoomSmoothTime, 1.0f), lo, hi);
  lastDistance_ = distance;
}

float FollowCamera::liftOverFollower(const Vec3& pivot, float radius) const {
  const RayCaster* caster = world().service<RayCaster>();
  if (!caster || distance <= 0.0f) return 0.0f;
  const Vec3 back = quatFromEulerDegrees({pitch_, yaw_, 0.0f}) * -kForward;
  const Vec3 flat(back.x, 0.0f, back.z);
  if (glm::length(flat) < 1e-3f) return 0.0f;  // looking straight down: nothing stands in between
  const auto hit = caster->sweepTagged(pivot, radius, back, distance, kFollowerTag);
  if (!hit || hit->boundsMax == hit->boundsMin) return 0.0f;
  const Vec3 centre = (hit->boundsMin + hit->boundsMax) * 0.5f;
  const Vec3 half = (hit->boundsMax - hit->boundsMin) * 0.5f;
  const float along = std::max(glm::dot(centre - pivot, glm::normalize(flat)) - std::max(half.x, half.z), 0.05f);
  // Near the camera the view is as wide as the near plane; at the pivot it is a point.
  const float clearance = kSightClearance + radius * std::min(along / distance, 1.0f);
  const float need = glm::degrees(std::atan2(hit->boundsMax.y + clearance - pivot.y, along));
  return std::max(need - pitch_, 0.0f);
}

FollowCamera::Placement FollowCamera::placeAt(float viewPitch, const Vec3& pivot, float radius, float want) const {
  Placement at;
  at.rotation = quatFromEulerDegrees({viewPitch, yaw_, 0.0f});
  at.back = at.rotation * -kForward;
  const RayCaster* caster = world().service<RayCaster>();
  if (caster && bodyRadius > 0.0f) at.body = bodyReach(at.back, bodyRadius + radius, std::max(targetHeight, 0.0f));
  // Far enough to know whether the body's clearance fits even when zoomed in closer than it.
  const float reach = std::max(want, at.body);
  at.free = reach;
  if (!caster || reach <= 0.0f) return at;
  CameraSweep q;
  q.origin = pivot;
  q.direction = at.back;
  q.maxDistance = reach;
  q.radius = radius;
  q.wallTag = wallTag;
  q.minObstacleSize = minObstacleSize;
  q.passTags = kPassTags;
  if (auto hit = caster->sweep(q)) at.free = std::max(hit->distance - wallOffset, 0.0f);
  q.canopiesOnly = true;
  if (auto hit = caster->sweep(q)) {
    at.free = std::min(at.free, std::max(hit->distance - wallOffset, std::min(canopyMinDistance, want)));
  }
  return at;
}

float FollowCamera::riseAbove(float lo, float most, float basePitch, const Vec3& pivot, float radius,
                              float want) const {
  // Coarse steps up from a rise that lacks room, then a few halvings for the
  // least rise that has it, so backing slowly into a rock lifts the view smoothly.
  constexpr float kStep = 5.0f;
  constexpr int kHalvings = 5;
  if (lo >= most) return lo;
  float best = lo;
  const Placement low = placeAt(basePitch + lo, pivot, radius, want);
  float bestMargin = low.free - low.body;
  for (float rise = std::min(lo + kStep, most);; rise = std::min(rise + kStep, most)) {
    const Placement at = placeAt(basePitch + rise, pivot, radius, want);
    if (at.roomy()) {
      float hi = rise;
      for (int i = 0; i < kHalvings; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (placeAt(basePitch + mid, pivot, radius, want).roomy() ? hi : lo) = mid;
      }
      return hi;
    }
    if (at.free - at.body > bestMargin + 1e-3f) {
      best = rise;
      bestMargin = at.free - at.body;
    }
    lo = rise;
    if (rise >= most) return best;
  }
}

void FollowCamera::lateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  const InputKit* kit = world().service<InputKit>();
  const float dt = world().time().unscaledDeltaTime;
  if (kit) {
    // The view turns right for a positive "Mouse X" (yaw toward +X from +Z) and
    // looks up for a positive "Mouse Y" (the orbit drops below the pivot).
    yaw_ += kit->GetAxis(input::kMouseX) * xSpeed;
    pitch_ -= kit->GetAxis(input::kMouseY) * ySpeed;
  }
  yaw_ = std::remainder(yaw_, 360.0f);
  // A scene that gives the limits the wrong way round still gets a usable range.
  const float pitchHi = std::max(minVerticalAngle, maxVerticalAngle);
  pitch_ = std::clamp(pitch_, std::min(minVerticalAngle, maxVerticalAngle), pitchHi);
  zoom(kit ? kit->GetAxis(input::kScrollWheel) : 0.0f, dt);

  const Vec3 pivot = t->position() + Vec3(0.0f, targetHeight, 0.0f);
  const float radius = probeRadius();
  const float liftGoal = liftOverFollower(pivot, radius);
  lift_ = placed_ ? ease(lift_, liftGoal, dt, liftGoal > lift_ ? kLiftInTime : collisionReturnTime, 2.0f) : liftGoal;
  const float basePitch = std::min(pitch_ + lift_, std::max(pitch_, pitchHi));
  const float want = distance;

  // Up over the body at once; back down gently, and only through pitches that
  // have the room (held where the next step down has none).
  const float most = std::max(std::max(basePitch, maxRiseAngle) - basePitch, 0.0f);
  rise_ = placed_ ? std::min(rise_, most) : 0.0f;
  Placement at;
  if (rise_ > 0.0f) {
    const float eased = ease(rise_, 0.0f, dt, collisionReturnTime, 4.0f);
    if (at = placeAt(basePitch + eased, pivot, radius, want); at.roomy()) {
      rise_ = eased;
    } else {
      at = placeAt(basePitch + rise_, pivot, radius, want);
    }
  } else {
    at = placeAt(basePitch, pivot, radius, want);
  }
  if (!at.roomy()) {
    const float from = rise_;
    rise_ = riseAbove(rise_, most, basePitch, pivot, radius, want);
    if (rise_ != from) at = placeAt(basePitch + rise_, pivot, radius, want);
  }

  const float free = std::min(at.free, want);
  const bool pulledIn = reach_ < lastWant_ - 1e-3f;
  float reach = free;
  // In at once (no frame looks through a surface); back out gently, but only
  // after being pulled in: the wheel zoom has its own ease.
  if (placed_ && free > reach_ && pulledIn) reach = ease(reach_, free, dt, collisionReturnTime, 0.5f);
  // Never into the body, not even while easing back out or zoomed right in.
  if (at.roomy()) reach = std::max(reach, at.body);
  reach = std::max(reach, std::min(minCollisionDistance, want));
  reach_ = reach;
  lastWant_ = want;
  placed_ = true;
  transform().setPositionAndRotation(pivot + at.back * reach, at.rotation);

  if (facingHold_ > 0.0f) {
    facingHold_ = std::max(facingHold_ - dt, 0.0f);
  } else if (kit && (kit->GetAxis(input::kHorizontal) != 0.0f || kit->GetAxis(input::kVertical) != 0.0f)) {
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
      .field("wallTag", &FollowCamera::wallTag)
      .field("zoomNotches", &FollowCamera::zoomNotches)
      .field("zoomSmoothTime", &FollowCamera::zoomSmoothTime)
      .field("minCollisionDistance", &FollowCamera::minCollisionDistance)
      .field("canopyMinDistance", &FollowCamera::canopyMinDistance)
      .field("collisionReturnTime", &FollowCamera::collisionReturnTime)
      .field("minObstacleSize", &FollowCamera::minObstacleSize)
      .field("bodyRadius", &FollowCamera::bodyRadius)
      .field("maxRiseAngle", &FollowCamera::maxRiseAngle);
}

}  // namespace bt
