#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
//
// Every GameObject owns exactly one Transform. World values are derived from
// the parent chain and cached; setting any local value marks the subtree dirty.

#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bt {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Ref<Transform> ref() const;

  // Local values (relative to the parent).
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return eulerDegreesFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEulerDegrees(e)); }

  // World values.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return eulerDegreesFromQuat(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(quatFromEulerDegrees(e)); }
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  // Rotation only; scale does not affect directions.
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  void translate(const Vec3& delta) { setPosition(position() + delta); }
  // Turns by Euler degrees about the object's own axes.
  void rotate(const Vec3& eulerDegrees) { setLocalRotation(localRotation_ * quatFromEulerDegrees(eulerDegrees)); }
  // Turns so that forward points at `target` (world space).
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
  void lookAt(const Transform& target, const Vec3& worldUp = kUp) { lookAt(target.position(), worldUp); }
  // Orbits the object about a world point and axis, turning it as well.
  void rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees);

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // With worldPositionStays the world pose is kept; otherwise the local values are.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // Null when out of range.
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  Transform* root();
  bool isChildOf(const Transform& ancestor) const;
  // Depth-first search of descendants by object name.
  Transform* find(std::string_view name) const;

  // Bumped on every change of this transform or an ancestor; cheap change test for sync.
  unsigned version() const;

 private:
  friend class GameObject;
  friend class World;
  void markDirty();
  void detachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
  mutable unsigned version_ = 0;
};

}  // namespace bt
