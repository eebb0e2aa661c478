#pragma once
// Collider components: the scene side of the collision world.
//
// A collider exists in the collision world while its component is enabled and
// its object active; switching either off takes it out of queries, capsule
// moves and triggers (an overlapping trigger then reports an exit). Its tag is
// the object's tag. Objects moved by setting their transform are synced once
// per frame (see Physics) and before every query.
//
// Shapes are built from the fields when the collider first comes alive and
// again when the object's scale changes; the shape fields and isTrigger are
// read only then.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavGeometry.h"
#include "platform/physics/PhysicsTypes.h"

namespace bt {

class Physics;

// Collider layers (bit indices into a LayerMask). Level geometry (terrain and
// mesh colliders, unless the scene says otherwise) sits on its own layer so
// that short attack queries near the ground can leave it out.
inline constexpr int kDefaultColliderLayer = 0;
inline constexpr int kLevelGeometryLayer = 1;
inline constexpr LayerMask layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
// Surfaces only the camera keeps out of (tree canopies): characters move
// through them, trigger volumes do not report them.
inline constexpr int kCameraOnlyLayer = 2;
// Everything but level geometry.
inline constexpr LayerMask kNoLevelGeometry = ~layerBit(kLevelGeometryLayer);

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};  // offset of the shape from the object, in its local space
  // Static colliders (not triggers, not characters, not on an agent) feed the
  // navigation bake unless this is false.
  bool navigation = true;
  // Layer 0..31; -1 picks the type's own (level geometry for terrain and meshes).
  int layer = -1;

  // The id in the collision world; invalid while the collider is not alive.
  [[nodiscard]] ColliderId colliderId() const { return id_; }
  [[nodiscard]] bool isLive() const { return id_.isValid() && live_; }
  [[nodiscard]] const std::string& tag() const;
  [[nodiscard]] bool compareTag(std::string_view t) const;
  // The layer in use: `layer`, or the type's own when it is out of range.
  [[nodiscard]] int effectiveLayer() const;

  // Fields every collider type reads from scene data.
  template <class T>
  static void reflectBase(Reflector<T>& r) {
    r.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("navigation", &Collider::navigation)
        .field("layer", &Collider::layer);
  }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // The shape for the given world scale; nullopt when the fields make no valid shape.
  virtual std::optional<ColliderShape> makeShape(const Vec3& scale) const = 0;
  // Pose of the shape in world space.
  virtual void shapePose(Vec3& position, Quat& rotation) const;
  // Adds the static geometry this collider stands for to a navigation bake.
  virtual void addNavGeometry(NavGeometry& out) const;
  // Level geometry (terrain, meshes) is not reported to trigger volumes.
  virtual bool seenByTriggers() const { return effectiveLayer() != kCameraOnlyLayer; }
  virtual int defaultLayer() const { return kDefaultColliderLayer; }
  // Builds the entry in the collision world. Characters override this.
  virtual ColliderId create(Physics& physics);
  // Pushes a transform change into the collision world.
  virtual void syncPose();
  // Pushes a change of the object's tag.
  void syncTag();
  // True when the transform moved since the last sync.
  bool seeIfMoved();

  Physics* physics_ = nullptr;
  ColliderId id_;
  bool live_ = false;
  unsigned syncedVersion_ = ~0u;
  Vec3 builtScale_{1.0f};
  std::string syncedTag_;
  std::uint64_t key_ = 0;  // the collision world's user value for this component

 private:
  friend class Physics;
  friend class Navigation;
  void rebuild();
};

// An axis-aligned box in the object's space; `size` is the full edge length.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  static void reflect(Reflector<BoxCollider>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  void addNavGeometry(NavGeometry& out) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  static void reflect(Reflector<SphereCollider>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  void addNavGeometry(NavGeometry& out) const override;
};

// Upright along the object's Y axis; `height` is tip to tip.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  static void reflect(Reflector<CapsuleCollider>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  void addNavGeometry(NavGeometry& out) const override;
};

// The triangles of a model asset (every mesh at its node's rest pose), static.
// `model` names the asset as the Model component does ("rock_a" or a path).
// Cannot be a trigger; trigger volumes don't report it (level geometry).
class MeshCollider : public Collider {
 public:
  std::string model;
  static void reflect(Reflector<MeshCollider>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  void addNavGeometry(NavGeometry& out) const override;
  bool seenByTriggers() const override { return false; }
  int defaultLayer() const override { return kLevelGeometryLayer; }

 private:
  bool triangles(const Vec3& scale, TriangleMeshShape& out) const;
};

}  // namespace bt
