#pragma once
// The ray query the follow camera needs, kept apart from the collision world
// so the camera can be tested with a fake. The physics wiring implements it
// and sets it as the world's service (world.setService<RayCaster>(&impl)).

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bt {

struct RayHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};     // facing the ray's origin
  float distance = 0.0f; // from the origin along the (unit) direction
  std::string tag;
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
};

}  // namespace bt
