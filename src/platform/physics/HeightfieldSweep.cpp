#include "platform/physics/HeightfieldSweep.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace bt {
namespace {

// The swept shape as a segment with a radius, in the terrain's frame: the
// exact core of a capsule or sphere, a bounding sphere for anything else.
struct SweptCore {
  btVector3 points[4];  // segment ends at the start and at the end of the sweep
  btScalar radius = 0;
};

SweptCore sweptCore(const btConvexShape& shape, const btTransform& toLocal, const btTransform& from,
                    const btTransform& to) {
  SweptCore core;
  btVector3 axis(0, 0, 0);
  if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    core.radius = capsule.getRadius();
    axis = toLocal.getBasis() * from.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  } else if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    core.radius = static_cast<const btSphereShape&>(shape).getRadius();
  } else {
    btVector3 centre;
    shape.getBoundingSphere(centre, core.radius);
    core.radius += centre.length();
  }
  const btVector3 a = toLocal * from.getOrigin();
  const btVector3 b = toLocal * to.getOrigin();
  core.points[0] = a + axis;
  core.points[1] = a - axis;
  core.points[2] = b + axis;
  core.points[3] = b - axis;
  return core;
}

struct TriangleSweep : btTriangleCallback {
  TriangleSweep(const btCollisionObject& t, const btConvexShape& s, const btTransform& f, const btTransform& e,
                btCollisionWorld::ConvexResultCallback& c, const btVector3& lo, const btVector3& hi,
                const SweptCore& k)
      : terrain(t), shape(s), from(f), to(e), cb(c), boxMin(lo), boxMax(hi), core(k),
        reach(k.radius + t.getCollisionShape()->getMargin() + 1e-3f) {}

  void processTriangle(btVector3* v, int partId, int triangleIndex) override {
    btVector3 lo = v[0];
    btVector3 hi = v[0];
    lo.setMin(v[1]);
    lo.setMin(v[2]);
    hi.setMax(v[1]);
    hi.setMax(v[2]);
    if (!TestAabbAgainstAabb2(lo, hi, boxMin, boxMax)) return;
    // A triangle whose plane the swept core stays clear of cannot be met
    // (signed distance is linear in the motion, so the four ends bound it).
    btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
    const btScalar n2 = n.length2();
    if (n2 < 1e-12f) return;
    n /= btSqrt(n2);
    btScalar dMin = BT_LARGE_FLOAT;
    btScalar dMax = -BT_LARGE_FLOAT;
    for (const btVector3& p : core.points) {
      const btScalar d = n.dot(p - v[0]);
      dMin = btMin(dMin, d);
      dMax = btMax(dMax, d);
    }
    if (dMin > reach || dMax < -reach) return;

    btTriangleShape triangle(v[0], v[1], v[2]);
    triangle.setMargin(terrain.getCollisionShape()->getMargin());
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast caster(&shape, &triangle, &simplex);
    btConvexCast::CastResult result;
    result.m_fraction = 1.0f;
    result.m_allowedPenetration = 0.0f;
    const btTransform& place = terrain.getWorldTransform();
    if (!caster.calcTimeOfImpact(from, to, place, place, result)) return;
    if (result.m_normal.length2() <= 1e-4f || result.m_fraction >= cb.m_closestHitFraction) return;
    result.m_normal.normalize();
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = partId;
    info.m_triangleIndex = triangleIndex;
    btCollisionWorld::LocalConvexResult hit(&terrain, &info, result.m_normal, result.m_hitPoint, result.m_fraction);
    cb.addSingleResult(hit, true);
  }

  const btCollisionObject& terrain;
  const btConvexShape& shape;
  const btTransform& from;
  const btTransform& to;
  btCollisionWorld::ConvexResultCallback& cb;
  btVector3 boxMin;
  btVector3 boxMax;
  const SweptCore& core;
  btScalar reach;
};

}  // namespace

void sweepHeightfield(const btCollisionObject& terrain, const btConvexShape& shape, const btTransform& from,
                      const btTransform& to, btCollisionWorld::ConvexResultCallback& cb) {
  const btTransform toLocal = terrain.getWorldTransform().inverse();
  const btVector3 a = toLocal * from.getOrigin();
  const btVector3 b = toLocal * to.getOrigin();
  btVector3 shapeMin;
  btVector3 shapeMax;
  shape.getAabb(btTransform(toLocal.getBasis() * from.getBasis()), shapeMin, shapeMax);
  btVector3 lo = a;
  btVector3 hi = a;
  lo.setMin(b);
  hi.setMax(b);
  lo += shapeMin;
  hi += shapeMax;
  const SweptCore core = sweptCore(shape, toLocal, from, to);
  TriangleSweep sweep(terrain, shape, from, to, cb, lo, hi, core);
  static_cast<const btHeightfieldTerrainShape*>(terrain.getCollisionShape())->processAllTriangles(&sweep, lo, hi);
}

void convexSweep(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from, const btTransform& to,
                 btCollisionWorld::ConvexResultCallback& cb, HeightfieldDeferral& deferral) {
  deferral.deferred.clear();
  world.convexSweepTest(&shape, from, to, cb, 0.0f);
  for (const btCollisionObject* terrain : deferral.deferred) sweepHeightfield(*terrain, shape, from, to, cb);
}

}  // namespace bt
