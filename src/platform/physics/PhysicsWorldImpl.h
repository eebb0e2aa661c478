#pragma once
// Private to bt_physics: the Bullet side of PhysicsWorld.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace bt {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

struct CharacterState {
  float radius = 0.5f;
  float height = 2.0f;
  float stepOffset = 0.3f;
  float minWalkableNormalY = 0.7071f;  // cos(slope limit)
  float skinWidth = 0.02f;
  LayerMask collideMask = kAllLayers;
  bool crowd = false;  // moves through the other crowd members (CharacterSettings::crowd)
  CollisionFlags lastFlags = CollisionFlags::None;
  // changeCount of the world after this capsule's last move.
  std::uint64_t settledAt = ~std::uint64_t{0};
};

// Kept out of bt:: itself: bt::Collider is the scene's collider component
// (Component.h), and two classes of one name would break the program.
namespace physics_impl {
struct Collider {
  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  bool alive = false;
  bool trigger = false;
  bool enabled = true;
  bool inWorld = false;
  std::string tag;
  std::uint64_t userValue = 0;
  LayerMask layers = kDefaultLayer;
  LayerMask triggerMask = kAllLayers;
  bool seenByTriggers = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Where the Bullet shape's origin sits in the collider's frame (heightfields
  // are centred by Bullet, ours start at the grid corner).
  glm::vec3 shapeOffset{0.0f};

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;
  // Storage the mesh and heightfield shapes point into.
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<float> heights;

  std::optional<CharacterState> character;

  [[nodiscard]] ColliderId id() const { return {index, generation}; }
};

// Whether a moving character's sweeps and contacts meet `other`.
inline bool blocksCharacter(const Collider& self, LayerMask mask, const Collider* other) {
  if (other == nullptr || other == &self || other->trigger || !other->enabled || (other->layers & mask) == 0) return false;
  return !(self.character && self.character->crowd && other->character && other->character->crowd);
}
}  // namespace physics_impl
using physics_impl::Collider;

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsWorldSettings& s);
  ~Impl();

  PhysicsWorldSettings settings;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairCallback;
  btCollisionWorld world;

  std::vector<std::unique_ptr<Collider>> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t liveCount = 0;
  // Bumped whenever a collider appears or is placed; capsules check for
  // penetration only after a change.
  std::uint64_t changeCount = 0;

  using Pair = std::pair<ColliderId, ColliderId>;  // trigger, other
  std::set<Pair> overlaps;
  std::vector<TriggerEvent> pendingExits;

  Collider* get(ColliderId id);
  const Collider* get(ColliderId id) const;
  // Takes a free slot (or a new one) and returns the fresh collider in it.
  Collider& allocate();
  void syncTransform(Collider& c);
  void addToWorld(Collider& c);
  void removeFromWorld(Collider& c);
  void dropOverlapsOf(ColliderId id);
  void destroy(Collider& c);

  [[nodiscard]] TriggerEvent makeEvent(TriggerEventKind kind, const Pair& p) const;
  [[nodiscard]] bool overlapsNow(const Collider& trigger, const Collider& other);

  // Character motion (CharacterMotion.cpp).
  CollisionFlags moveCharacter(Collider& c, const glm::vec3& displacement);
};

// The Collider behind a Bullet object; every object we add carries it.
inline Collider* colliderOf(const btCollisionObject* o) {
  return static_cast<Collider*>(o->getUserPointer());
}

}  // namespace bt
