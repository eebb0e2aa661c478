/*
 * Decides whether a body's centre can be seen from the camera, using only the view-projection
 * matrix and the world. cameraSeesBody first checks that the centre is in view, recovers the eye
 * from the matrix, then hands both points to clearSight, which tries foliage before casting rays.
 */
#include "platform/world/LineOfSight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/camera/FollowCamera.h"
#include "platform/camera/RayCaster.h"
#include "platform/core/World.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Foliage.h"

namespace bt {

BodyCentre bodyCentre(const Transform& body) {
  BodyCentre out{body.position(), 0.0f};
  if (const auto* capsule = body.gameObject().getComponent<CharacterController>()) {
    out.point = body.transformPoint(capsule->center);
    // The farthest the capsule reaches from its centre: radius 0.5 and height 2 give 1.
    out.radius = std::max(capsule->radius, capsule->height * 0.5f);
  }
  return out;
}

bool foliageHides(const World& world, const Vec3& a, const Vec3& b) {
  for (Foliage* f : world.findObjectsOfType<Foliage>()) {
    if (!f->seeThrough() && f->nearSegment(a, b, 0.0f)) return true;
  }
  return false;
}

bool clearSight(const World& world, const Vec3& eye, const Vec3& point) {
  const Vec3 to = point - eye;
  const float apart = glm::length(to);
  // Also keeps the division by `apart` below away from zero.
  if (apart < 1e-4f) return true;
  if (foliageHides(world, eye, point)) return false;
  const auto* caster = world.service<RayCaster>();
  // Without a ray caster, foliage alone decides.
  if (!caster) return true;
  static const std::array<std::string, 3> kCharacters = {"Player", "Ally", "Enemy"};
  CameraSweep ray;
  ray.origin = eye;
  ray.direction = to / apart;
  ray.maxDistance = apart;
  ray.radius = 0.02f;
  // The surfaces the play camera keeps out of.
  ray.wallTag = "Wall";
  ray.minObstacleSize = 0.5f;
  if (const auto* follow = world.findObjectOfType<FollowCamera>()) {
    ray.wallTag = follow->wallTag;
    ray.minObstacleSize = follow->minObstacleSize;
  }
  ray.passTags = kCharacters;
  if (caster->sweep(ray)) return false;
  ray.canopiesOnly = true;
  // Canopies get a sweep of their own, made only when the first one found nothing in the way.
  return !caster->sweep(ray);
}

bool cameraSeesBody(const World& world, const Transform& body, const glm::mat4& viewProj) {
  const BodyCentre centre = bodyCentre(body);
  const glm::vec4 clip = viewProj * glm::vec4(centre.point, 1.0f);
  // A w of zero or less means the point is not in front of the eye. There is no far-plane test.
  if (!(clip.w > 0.0f) || std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w || clip.z < -clip.w) return false;
  // The eye is the one point the projection sends to infinity: clip (0, 0, z, 0).
  const glm::vec4 eye4 = glm::inverse(viewProj) * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
  // An orthographic projection has no eye point and ends here as not seen.
  if (std::abs(eye4.w) < 1e-12f) return false;
  const Vec3 eye = Vec3(eye4) / eye4.w;
  // An eye within the body's own reach does not count as seeing it.
  if (glm::length(centre.point - eye) <= centre.radius) return false;
  return clearSight(world, eye, centre.point);
}

}  // namespace bt
