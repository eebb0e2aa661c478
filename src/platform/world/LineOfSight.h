#pragma once
// What a camera sees of a character's body.

#include <glm/glm.hpp>

#include "platform/core/Math.h"

namespace bt {

class Transform;
class World;

// The middle of a character's body (its controller's capsule centre, else its
// position) and how far the body reaches from it.
struct BodyCentre {
  Vec3 point{0.0f};
  float radius = 0.0f;
};
[[nodiscard]] BodyCentre bodyCentre(const Transform& body);

// Whether the frame drawn through `viewProj` shows the centre of the body: on
// screen, in front of the lens, not from inside the body, and with nothing
// drawn opaque in between: no level surface the follow camera keeps out of,
// no canopy, and no foliage that has not faded (see Foliage).
[[nodiscard]] bool cameraSeesBody(const World& world, const Transform& body, const glm::mat4& viewProj);

// Whether nothing drawn opaque stands between `eye` and `point`: no level
// surface the follow camera keeps out of, no canopy, no unfaded foliage.
// Characters never block.
[[nodiscard]] bool clearSight(const World& world, const Vec3& eye, const Vec3& point);

// Whether foliage still drawn opaque meets the segment from a to b.
[[nodiscard]] bool foliageHides(const World& world, const Vec3& a, const Vec3& b);

}  // namespace bt
