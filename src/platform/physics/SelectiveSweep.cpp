// The sphere sweep that asks the caller which colliders count.

#include <cmath>
#include <limits>

#include "platform/physics/HeightfieldSweep.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace bt {
namespace {

bool finiteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Both passes of sphereCast ask this, so accept can be called twice for one collider in a single
// cast and should answer the same each time. The cheap tests come first: a collider on layers 4
// under a filter of 3 gives 4 & 3 = 0 and is dropped without calling accept.
bool counts(const btCollisionObject* o, const QueryFilter& filter, const QueryAccept& accept) {
  const Collider* c = colliderOf(o);
  if (c == nullptr || c->trigger || !c->enabled || (c->layers & filter.layers) == 0 || c->id() == filter.ignore)
    return false;
  if (!accept) return true;
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  // The tag is a view into the collider, so accept must not keep it. This runs inside Bullet's
  // traversal, which adding or removing colliders would disturb.
  return accept(QueryCandidate{c->id(), c->tag, c->userValue, c->character.has_value(), c->layers, toGlm(lo), toGlm(hi)});
}

// The deepest overlap of the start sphere with the colliders that count.
struct StartOverlap : btCollisionWorld::ContactResultCallback {
  StartOverlap(const btCollisionObject* p, const QueryFilter& f, const QueryAccept& a)
      : probe(p), filter(f), accept(a) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return counts(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter, accept);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btScalar d = cp.getDistance();
    // Negative distance is penetration and zero is touching, so both count. With -0.1 stored, -0.3
    // replaces it and a later -0.2 is ignored.
    if (d > 0 || d >= depth) return 0;
    const bool probeIsA = a->getCollisionObject() == probe;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    // Equal depths keep the lower id, so the answer does not hang on traversal order.
    if (d == depth && hit != nullptr && colliderOf(other)->id() > colliderOf(hit)->id()) return 0;
    depth = d;
    hit = other;
    // Bullet's normal points from B towards A and the probe may be either one, so it is flipped
    // when the probe is B. The hit then carries a normal facing the sphere and a point on the
    // other collider.
    normal = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    point = probeIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    return 0;
  }
  const btCollisionObject* probe;
  const QueryFilter& filter;
  const QueryAccept& accept;
  btScalar depth = std::numeric_limits<btScalar>::max();
  const btCollisionObject* hit = nullptr;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
  Sweep(const btVector3& from, const btVector3& to, const QueryFilter& f, const QueryAccept& a)
      : ClosestConvexResultCallback(from, to), filter(f), accept(a) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The deferral sees just the colliders that count. One it takes is left out of this pass, and
    // convexSweep receives the same deferral.
    return counts(o, filter, accept) && !deferral.defer(o);
  }
  const QueryFilter& filter;
  const QueryAccept& accept;
  HeightfieldDeferral deferral;
};

QueryHit makeHit(const btCollisionObject* o, const btVector3& point, btVector3 normal, float distance) {
  const Collider& c = *colliderOf(o);
  if (normal.length2() > 1e-12f) normal.normalize();
  return QueryHit{c.id(), toGlm(point), toGlm(normal), distance, c.tag, c.userValue};
}

}  // namespace

std::optional<QueryHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                 float maxDistance, const QueryFilter& filter,
                                                 const QueryAccept& accept) const {
  if (!(radius > 0) || !finiteVec(origin)) return std::nullopt;
  btSphereShape sphere(radius);
  const btTransform start(btQuaternion::getIdentity(), toBt(origin));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(start);
  StartOverlap overlap(&probe, filter, accept);
  impl_->world.contactTest(&probe, overlap);
  const float len = glm::length(direction);
  if (overlap.hit != nullptr) {
    btVector3 n = overlap.normal;
    // Without a usable contact normal the hit faces back along the sweep; if the direction is zero
    // as well, the normal stays near zero.
    if (n.length2() < 1e-12f && len > 1e-8f) n = toBt(-direction / len);
    return makeHit(overlap.hit, overlap.point, n, 0.0f);
  }
  // The negated comparisons also turn away NaN, which a plain len <= 1e-8f would let through.
  if (!(len > 1e-8f) || !(maxDistance > 0) || !std::isfinite(len)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  const btTransform end(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
  Sweep cb(start.getOrigin(), end.getOrigin(), filter, accept);
  convexSweep(impl_->world, sphere, start, end, cb, cb.deferral);
  if (!cb.hasHit()) return std::nullopt;
  // The fraction measures the sphere centre's travel: with maxDistance 10, a fraction of 0.25
  // gives 2.5, whatever the length of direction, because dir is a unit vector.
  return makeHit(cb.m_hitCollisionObject, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * maxDistance);
}

}  // namespace bt
