/*
 * Keeps a tree of local poses and derives world values from it on demand. Setters end in a dirty
 * mark that spreads down the subtree, and the next matrix read rebuilds the cache, parents first.
 * World setters convert their input into the parent's space and go through the local setters, so
 * they invalidate the same way. Rotation and scale are composed from the local values up the
 * parent chain, not taken from the cached matrix.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

Ref<Transform> Transform::ref() const {
  return Ref<Transform>(owner_->weak_from_this(), owner_, const_cast<Transform*>(this));
}

void Transform::markDirty() {
  ++version_;
  ++owner_->world_->poseVersion_;
  if (dirty_) {
    // Children of a dirty transform are dirty already, but their versions must move.
    for (Transform* c : children_) c->markDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  // Repeated products drift from unit length, and mat4_cast expects a unit quaternion.
  localRotation_ = glm::normalize(q);
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    // The recursion cleans every ancestor first, so a clean transform never sits under a dirty
    // one; the early branch in markDirty relies on that.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

unsigned Transform::version() const { return version_; }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Multiplies per axis and ignores rotations between levels, so under a rotated child with uneven
// parent scale it only approximates the matrix.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  // With an unrotated parent at x = 10 and scale 2, a world x of 14 becomes local x 2.
  setLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.0f)) : p);
}

void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.0f));
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  if (glm::dot(d, d) < 1e-12f) return;
  setRotation(lookRotation(d, worldUp));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float angleDegrees) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  const Quat q = glm::angleAxis(glm::radians(angleDegrees), glm::normalize(axis));
  const Vec3 p = position();
  // A quarter turn about +Y around the origin takes (0, 0, 1) to (1, 0, 0).
  setPosition(point + q * (p - point));
  setRotation(q * rotation());
}

// Only unlinks; the cached matrix stays as it was, so the caller must mark this transform dirty.
void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // Read before relinking, because both values depend on the old parent chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  detachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    // Local scale is left alone, so world scale can change with the new parent.
    setPosition(wp);
    setRotation(wr);
  } else {
    markDirty();
  }
  owner_->onParentChanged();
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

// A child's whole subtree is searched before its next sibling, so a deeper match can win over a
// later direct child.
Transform* Transform::find(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->gameObject().name() == name) return c;
    if (Transform* t = c->find(name)) return t;
  }
  return nullptr;
}

}  // namespace bt
