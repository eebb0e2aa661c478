#pragma once
// The collision world: static and moved colliders, trigger volumes, upright
// character capsules, ray casts and sphere sweeps. Collision only: nothing here
// simulates bodies; objects move because the caller sets their pose or moves a
// capsule.
//
// Contract:
// - Ids are generation-checked. Every call taking an id accepts a stale or
//   invalid one and treats it as absent (no-op, false, nullopt).
// - Queries and capsule moves ignore trigger volumes and disabled colliders.
// - A sphere sweep that starts overlapping a collider (other than the ignored
//   caster) reports it as a hit at distance 0.
// - Trigger events are collected by updateTriggers() and returned in a stable
//   order; the world never calls back into the caller, so any call (create,
//   remove, move) is legal while the caller delivers them. Removing or disabling
//   either side of an overlapping pair produces its exit at the next
//   updateTriggers().
// - Main thread only; one world per scene (worlds are fully independent).

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace bt {

// What a selective query knows of a collider it meets, to decide whether it counts.
struct QueryCandidate {
  ColliderId collider;
  std::string_view tag;
  std::uint64_t userValue = 0;
  bool character = false;  // a capsule driven by move()
  LayerMask layers = 0;
  glm::vec3 boundsMin{0.0f};  // world-space box around the shape
  glm::vec3 boundsMax{0.0f};
};
// True when the collider counts; a collider turned down is passed through.
using QueryAccept = std::function<bool(const QueryCandidate&)>;

struct PhysicsWorldSettings {
  // Collide-and-slide passes per capsule move before the rest is dropped.
  int maxSlideIterations = 4;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsWorldSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Returns an invalid id (and logs an error) for a degenerate shape or a
  // trigger with a mesh or heightfield shape.
  [[nodiscard]] ColliderId createCollider(const ColliderSettings& settings);
  // A capsule driven by move(). It is a collider too: queries hit it and
  // triggers report it.
  [[nodiscard]] ColliderId createCharacter(const CharacterSettings& settings);
  // Colliders and capsules alike. Returns false when the id was already absent.
  bool remove(ColliderId id);
  void clear();

  [[nodiscard]] bool contains(ColliderId id) const;
  [[nodiscard]] bool isCharacter(ColliderId id) const;
  [[nodiscard]] bool isTrigger(ColliderId id) const;
  [[nodiscard]] std::size_t colliderCount() const;

  // Teleports (no sweep). For a capsule only the position shapes collision.
  void setPose(ColliderId id, const glm::vec3& position, const glm::quat& rotation);
  void setPosition(ColliderId id, const glm::vec3& position);
  [[nodiscard]] std::optional<Pose> pose(ColliderId id) const;

  // A disabled collider is out of queries, moves and triggers until enabled again.
  void setEnabled(ColliderId id, bool enabled);
  [[nodiscard]] bool isEnabled(ColliderId id) const;

  void setTag(ColliderId id, std::string tag);
  [[nodiscard]] std::optional<std::string> tag(ColliderId id) const;
  void setUserValue(ColliderId id, std::uint64_t value);
  [[nodiscard]] std::optional<std::uint64_t> userValue(ColliderId id) const;
  void setLayers(ColliderId id, LayerMask layers);

  // Collide-and-slide by a displacement (Y up): climbs ledges up to the step
  // offset while grounded, walks up slopes within the limit at full
  // horizontal speed, won't climb steeper ones (slides down them instead),
  // keeps to the ground within the step offset while walking down. Triggers
  // and disabled colliders don't block. A capsule that a teleport or a placed
  // collider left sunk into something is pushed out first. Returns what the
  // move touched; non-capsule or disabled ids return None.
  CollisionFlags move(ColliderId character, const glm::vec3& displacement);
  // The crowd members (CharacterSettings::crowd) whose capsules' boxes meet a box
  // `range` round `centre` across the ground, `self` left out: a lookup in the
  // broadphase, no sweep, for a member that keeps off the others by itself.
  struct CrowdNeighbour {
    glm::vec3 centre;
    float radius;
  };
  // Into `out`, emptied first: a walker asks every step, and keeps its list's storage.
  void crowdNear(ColliderId self, const glm::vec3& centre, float range, std::vector<CrowdNeighbour>& out) const;
  // The flags of the last move; grounded means that move touched walkable ground below.
  [[nodiscard]] CollisionFlags lastMoveFlags(ColliderId character) const;
  [[nodiscard]] bool isGrounded(ColliderId character) const;

  // First non-trigger collider along the ray. `direction` needn't be unit length;
  // a zero direction or a non-positive distance finds nothing. A collider the
  // ray starts inside is not reported (a heightfield is met from either side).
  [[nodiscard]] std::optional<QueryHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, const QueryFilter& filter = {}) const;
  [[nodiscard]] std::optional<QueryHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, ColliderId ignore) const {
    return raycast(origin, direction, maxDistance, QueryFilter{ignore});
  }
  // First non-trigger collider met by a sphere moved along the direction. A
  // collider that overlaps (or touches) the start sphere is reported at
  // distance 0, even with a zero direction or distance; of several, the
  // deepest. Mind the ground: a big sphere near the floor overlaps it, so
  // attack sweeps usually mask the ground's layer out.
  [[nodiscard]] std::optional<QueryHit> sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   const QueryFilter& filter = {}) const;
  [[nodiscard]] std::optional<QueryHit> sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   ColliderId ignore) const {
    return sphereCast(origin, radius, direction, maxDistance, QueryFilter{ignore});
  }

  // sphereCast that also asks `accept` about every collider the filter lets
  // through, and passes through those it turns down, also when the start
  // sphere overlaps them (a camera sweep walks through a follower to the rock
  // behind). An empty `accept` takes every collider.
  [[nodiscard]] std::optional<QueryHit> sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   const QueryFilter& filter, const QueryAccept& accept) const;

  // Compares trigger overlaps with the previous call and returns the crossings:
  // exits first, then enters, each sorted by trigger id then other id. Pairs
  // are trigger vs non-trigger collider or capsule, enabled, on a layer in the
  // trigger's triggerMask, and seenByTriggers; triggers never pair with
  // triggers. Call once per frame after the moves.
  [[nodiscard]] std::vector<TriggerEvent> updateTriggers();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bt
