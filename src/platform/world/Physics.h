#pragma once
// The physics service of a world: owns the collision world, keeps it in step
// with the collider components and delivers their trigger events. Game code
// reaches it with world.service<Physics>() for ray casts and sphere casts.
//
// Frame: at frame start and after late update, colliders whose transform
// changed (Transform::version) are moved to it; queries sync first too, so a
// query sees objects where their transforms put them. After late update the
// trigger crossings of the frame are delivered (World's PostLate phase):
// exits first, then enters, in a stable order; each goes to every component of
// the trigger's object with the other collider, then to every component of the
// other object with the trigger's collider. Components of objects that are not
// active get nothing (so an object switched off inside a volume gets no exit,
// while the volume's object does). A crossing whose collider was removed since
// (its object destroyed) is not delivered: there is no collider to hand over.
// Any call is legal inside a trigger callback (switching off, destroying).
//
// Queries ignore triggers and switched-off colliders. A sphere cast that starts
// overlapping a collider (other than the caster) hits it at distance 0.

#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/camera/RayCaster.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/world/Collider.h"

namespace bt {

// The pointers are valid until the end of the frame; keep a Ref across frames.
struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // facing the caster
  float distance = 0.0f;
};

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class Physics {
 public:
  explicit Physics(World& world, const PhysicsWorldSettings& settings = {});
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // `ignore` is the caster (never reported). An infinite distance is capped at 10 km.
  // `layers` keeps only colliders on those layers (kNoLevelGeometry leaves
  // terrain and mesh colliders out).
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = kInfiniteDistance, const Collider* ignore = nullptr,
               LayerMask layers = kAllLayers);
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
               const Collider* ignore = nullptr, LayerMask layers = kAllLayers);
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                  float maxDistance = kInfiniteDistance, const Collider* ignore = nullptr,
                  LayerMask layers = kAllLayers);

  // Moves changed colliders to their transforms (the frame does this itself).
  void syncTransforms();
  // Collects and delivers trigger crossings now (the frame does this after late update).
  void deliverTriggers();

  [[nodiscard]] PhysicsWorld& collisionWorld() { return world_; }
  [[nodiscard]] World& world() { return *scene_; }
  // The collider component behind a collision-world id, or null.
  [[nodiscard]] Collider* colliderFor(ColliderId id) const;
  // Live colliders in the order they came alive.
  [[nodiscard]] std::vector<Collider*> colliders() const;

 private:
  friend class Collider;
  std::uint64_t enroll(Collider& c);
  void withdraw(Collider& c);
  bool fillHit(const std::optional<QueryHit>& q, RaycastHit& hit) const;

  World* scene_;
  PhysicsWorld world_;
  std::uint64_t nextKey_ = 1;
  std::unordered_map<std::uint64_t, Collider*> byKey_;
  std::vector<Collider*> order_;
  bool orderDirty_ = false;
  // The world's pose and tag versions at the last full sync; 0 forces one.
  std::uint64_t syncedPoses_ = 0, syncedTags_ = 0;
  int systems_[2] = {0, 0};
};

// The follow camera's queries on the collision world. The ray passes through
// surfaces without the filter tag (up to 16 of them along one ray); the sweeps
// pass through what they do not count, however many there are.
class PhysicsRayCaster : public RayCaster {
 public:
  explicit PhysicsRayCaster(Physics& physics) : physics_(&physics) {}
  [[nodiscard]] std::optional<RayHit> cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           std::string_view tagFilter) const override;
  [[nodiscard]] std::optional<RayHit> sweep(const CameraSweep& q) const override;
  [[nodiscard]] std::optional<RayHit> sweepTagged(const Vec3& origin, float radius, const Vec3& direction,
                                                  float maxDistance, std::string_view tag) const override;

 private:
  Physics* physics_;
};

}  // namespace bt
