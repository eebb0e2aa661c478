#pragma once
// The collision queries the follow camera needs, kept apart from the collision
// world so the camera can be tested with a fake. The physics wiring implements
// them and sets the world's service (world.setService<RayCaster>(&impl)).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bt {

struct RayHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};     // facing the ray's origin
  float distance = 0.0f; // from the origin along the (unit) direction; for a sweep, the sphere centre's travel
  std::string tag;
  // World-space box around the collider met (zero when the caster does not know it).
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
};

// A sphere moved from the camera's pivot toward where the camera wants to be.
struct CameraSweep {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
  float maxDistance = 0.0f;
  float radius = 0.1f;
  // Surfaces with this tag always stop the sweep.
  std::string_view wallTag;
  // Other static colliders stop it when their bounds reach this size on some
  // axis; smaller ones (grass, flowers, a bush) are passed through.
  float minObstacleSize = 0.0f;
  // Colliders with these tags are passed through, and so is every character
  // capsule (the player, followers, enemies move and are not level geometry).
  std::span<const std::string> passTags;
  // false: solid surfaces only; true: only the surfaces that exist for the
  // camera alone (tree canopies), which the camera treats more softly.
  bool canopiesOnly = false;
};

class RayCaster {
 public:
  virtual ~RayCaster() = default;
  // The nearest non-trigger surface along the ray within maxDistance. With a
  // tag filter, only surfaces carrying that tag count and the others are passed
  // through (the camera must not stop at a bush in front of a wall); an empty
  // filter takes any surface. `direction` is unit length.
  [[nodiscard]] virtual std::optional<RayHit> cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                   std::string_view tagFilter) const = 0;

  // The first static level surface met by the sweep (see CameraSweep), or
  // none within maxDistance. A surface that already overlaps the start sphere
  // (the rabbit against a trunk) is met by a thin probe instead, and seen
  // through when even that starts inside it. A caster that cannot sweep
  // answers with a ray against the wall tag alone.
  [[nodiscard]] virtual std::optional<RayHit> sweep(const CameraSweep& q) const {
    if (q.canopiesOnly) return std::nullopt;
    return cast(q.origin, q.direction, q.maxDistance, q.wallTag);
  }

  // The first non-trigger collider carrying `tag` (character capsules
  // included) met by a sphere of `radius` along the direction, with its
  // bounds; none by default.
  [[nodiscard]] virtual std::optional<RayHit> sweepTagged(const Vec3& origin, float radius, const Vec3& direction,
                                                          float maxDistance, std::string_view tag) const {
    (void)origin, (void)radius, (void)direction, (void)maxDistance, (void)tag;
    return std::nullopt;
  }
};

}  // namespace bt
