#pragma once
// Value types of the collision world: ids, shapes, creation settings, query
// hits, trigger events and the capsule's collision flags. No Bullet types here.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bt {

// Names a collider or a character capsule. A removed collider's id reads as
// absent everywhere (its slot is reused under a new generation).
struct ColliderId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live collider

  [[nodiscard]] constexpr bool isValid() const { return generation != 0; }
  friend constexpr bool operator==(ColliderId, ColliderId) = default;
  friend constexpr auto operator<=>(ColliderId, ColliderId) = default;
};

// Layers are bits; a collider sits on one or more, queries and triggers take a mask.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kDefaultLayer = 1u;
inline constexpr LayerMask kAllLayers = ~0u;

struct BoxShape {
  glm::vec3 halfExtents{0.5f};
};

struct SphereShape {
  float radius = 0.5f;
};

// Upright along local Y. `height` is the full height, tip to tip (at least 2 × radius).
struct CapsuleShape {
  float radius = 0.5f;
  float height = 2.0f;
};

// Static-style triangle soup; three indices per triangle. Cannot be a trigger.
struct TriangleMeshShape {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
};

// A grid of heights over local X (columns) and Z (rows), row-major:
// heights[row * columns + column]. Sample (c, r) lies at local
// (c × cellSize, height, r × cellSize): the pose position is the grid corner at
// height 0, not its middle. Cannot be a trigger.
struct HeightfieldShape {
  int columns = 0;
  int rows = 0;
  float cellSize = 1.0f;
  std::vector<float> heights;
};

using ColliderShape =
    std::variant<BoxShape, SphereShape, CapsuleShape, TriangleMeshShape, HeightfieldShape>;

struct ColliderSettings {
  ColliderShape shape = BoxShape{};
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Triggers never block or get hit by queries; they only report overlaps.
  // Only box, sphere and capsule shapes can be triggers.
  bool isTrigger = false;
  bool enabled = true;
  std::string tag;             // "Player", "Enemy", "Ally", "Wall", ...
  std::uint64_t userValue = 0; // lets the scene layer map back to its object
  LayerMask layers = kDefaultLayer;
  // For a trigger: the layers whose colliders it reports. Ignored otherwise.
  LayerMask triggerMask = kAllLayers;
  // Whether trigger volumes report this (non-trigger) collider. Level geometry
  // usually turns it off, so a trigger resting on the ground doesn't report
  // the ground.
  bool seenByTriggers = true;
};

// An upright capsule moved with collide-and-slide. Its position is the capsule's
// centre; orientation is kept for the caller but never tilts the capsule.
struct CharacterSettings {
  float radius = 0.5f;
  float height = 2.0f;         // tip to tip, at least 2 × radius
  float stepOffset = 0.3f;     // tallest ledge climbed while grounded; also the ground-snap reach
  float slopeLimitDegrees = 45.0f;
  float skinWidth = 0.02f;     // gap kept between the capsule and what it touches
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool enabled = true;
  std::string tag;
  std::uint64_t userValue = 0;
  LayerMask layers = kDefaultLayer;
  // Layers the capsule collides with while moving.
  LayerMask collideMask = kAllLayers;
  // A member of a crowd that keeps itself apart (the navigation crowd's
  // separation): its moves pass through the other members, which saves the
  // capsule-against-capsule sweeps of a pile, but never through anything else.
  bool crowd = false;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Bit flags of what the last move touched.
enum class CollisionFlags : std::uint8_t {
  None = 0,
  Sides = 1,
  Above = 2,
  Below = 4,
};

[[nodiscard]] constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
[[nodiscard]] constexpr bool hasFlag(CollisionFlags flags, CollisionFlags f) {
  return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(f)) != 0;
}

struct QueryHit {
  ColliderId collider;
  glm::vec3 point{0.0f};   // on the surface of the collider met
  glm::vec3 normal{0.0f};  // surface normal there, facing the caster
  float distance = 0.0f;   // along the direction, from the origin to the contact (sweep: centre travel)
  std::string tag;
  std::uint64_t userValue = 0;
};

struct QueryFilter {
  ColliderId ignore;            // the caster; never reported
  LayerMask layers = kAllLayers;
  // More colliders never reported (a query walking past what it has already seen).
  std::vector<ColliderId> alsoIgnore = {};
};

enum class TriggerEventKind : std::uint8_t { Exit, Enter };

// One crossing between a trigger volume and a non-trigger collider or capsule.
// Tags and user values are copied, so an exit caused by a removal still tells
// the caller which objects were involved.
struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  ColliderId trigger;
  ColliderId other;
  std::string triggerTag;
  std::string otherTag;
  std::uint64_t triggerUserValue = 0;
  std::uint64_t otherUserValue = 0;
};

}  // namespace bt
