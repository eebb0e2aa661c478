#include "platform/physics/HeightfieldSweep.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace bt {
namespace {

// Whether the triangle's bounds meet the sweep's box and it has an area; if so
// `n` is its unit normal.
bool facingInBox(const btVector3* v, const btVector3& boxMin, const btVector3& boxMax, btVector3& n) {
  btVector3 lo = v[0];
  btVector3 hi = v[0];
  lo.setMin(v[1]);
  lo.setMin(v[2]);
  hi.setMax(v[1]);
  hi.setMax(v[2]);
  if (!TestAabbAgainstAabb2(lo, hi, boxMin, boxMax)) return false;
  n = (v[1] - v[0]).cross(v[2] - v[0]);
  const btScalar n2 = n.length2();
  if (n2 < 1e-12f) return false;
  n /= btSqrt(n2);
  return true;
}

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
    btVector3 n;
    if (!facingInBox(v, boxMin, boxMax, n)) return;
    // A triangle whose plane the swept core stays clear of cannot be met
    // (signed distance is linear in the motion, so the four ends bound it).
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

// A sphere moved in a straight line against the triangles of its cells, in
// closed form: the first touch of the centre's path with the triangle grown by
// the radius (the face offset both ways, a cylinder round each edge, a ball at
// each corner). A heightfield has the solid below its surface and no
// overhangs, so an upright capsule meets it only with its bottom sphere; the
// sweep of that sphere is the capsule's.
struct SphereTriangleSweep : btTriangleCallback {
  SphereTriangleSweep(const btCollisionObject& t, btCollisionWorld::ConvexResultCallback& c, const btVector3& a,
                      const btVector3& b, btScalar r, const btVector3& lo, const btVector3& hi)
      : terrain(t), cb(c), start(a), motion(b - a), radius(r), boxMin(lo), boxMax(hi) {}

  struct Touch {
    btScalar t = 2;
    btVector3 point{0, 0, 0};  // on the triangle, local
  };

  // Earliest t in [0, 1] with |start + t motion - p| = radius for a point p,
  // or 0 when the sphere already holds p.
  void corner(const btVector3& p, Touch& best) const {
    const btVector3 m = start - p;
    const btScalar c = m.length2() - radius * radius;
    if (c <= 0) {
      consider(0, p, best);
      return;
    }
    const btScalar a = motion.length2();
    const btScalar b = m.dot(motion);
    if (a < 1e-12f || b >= 0) return;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return;
    consider((-b - btSqrt(disc)) / a, p, best);
  }

  void edge(const btVector3& p, const btVector3& q, Touch& best) const {
    btVector3 e = q - p;
    const btScalar len = e.length();
    if (len < 1e-9f) return;
    e /= len;
    const btVector3 m = start - p;
    const btVector3 mPerp = m - e * m.dot(e);
    const btVector3 dPerp = motion - e * motion.dot(e);
    const btScalar c = mPerp.length2() - radius * radius;
    btScalar t = 0;
    if (c > 0) {
      const btScalar a = dPerp.length2();
      const btScalar b = mPerp.dot(dPerp);
      if (a < 1e-12f || b >= 0) return;
      const btScalar disc = b * b - a * c;
      if (disc < 0) return;
      t = (-b - btSqrt(disc)) / a;
    }
    const btScalar u = (m + motion * t).dot(e);
    if (u < 0 || u > len) return;  // the corners take it
    consider(t, p + e * u, best);
  }

  void consider(btScalar t, const btVector3& point, Touch& best) const {
    if (t < 0 || t > 1 || t >= best.t) return;
    best.t = t;
    best.point = point;
  }

  static bool inside(const btVector3* v, const btVector3& n, const btVector3& q) {
    for (int i = 0; i < 3; ++i) {
      if ((v[(i + 1) % 3] - v[i]).cross(q - v[i]).dot(n) < 0) return false;
    }
    return true;
  }

  void processTriangle(btVector3* v, int partId, int triangleIndex) override {
    btVector3 n;
    if (!facingInBox(v, boxMin, boxMax, n)) return;
    const btScalar s0 = n.dot(start - v[0]);
    const btScalar s1 = s0 + n.dot(motion);
    if ((s0 > radius && s1 > radius) || (s0 < -radius && s1 < -radius)) return;

    Touch best;
    // The face, met from the side the sphere starts on.
    const btScalar side = s0 >= 0 ? 1 : -1;
    const btScalar along = n.dot(motion) * side;
    btScalar tFace = -1;
    if (btFabs(s0) <= radius) tFace = 0;
    else if (along < 0) tFace = (btFabs(s0) - radius) / -along;
    if (tFace >= 0 && tFace <= 1) {
      const btVector3 centre = start + motion * tFace;
      const btVector3 q = centre - n * (n.dot(centre - v[0]));
      if (inside(v, n, q)) consider(tFace, q, best);
    }
    // A face touch is the earliest there is; only without one can an edge or corner come first.
    if (best.t > 1) {
      for (int i = 0; i < 3; ++i) edge(v[i], v[(i + 1) % 3], best);
      for (int i = 0; i < 3; ++i) corner(v[i], best);
    }
    if (best.t > 1 || best.t >= cb.m_closestHitFraction) return;

    const btTransform& place = terrain.getWorldTransform();
    btVector3 normal = start + motion * best.t - best.point;
    if (normal.length2() < 1e-12f) normal = n * side;
    normal = place.getBasis() * normal.normalized();
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = partId;
    info.m_triangleIndex = triangleIndex;
    btCollisionWorld::LocalConvexResult hit(&terrain, &info, normal, place * best.point, best.t);
    cb.addSingleResult(hit, true);
  }

  const btCollisionObject& terrain;
  btCollisionWorld::ConvexResultCallback& cb;
  btVector3 start;
  btVector3 motion;
  btScalar radius;
  btVector3 boxMin;
  btVector3 boxMax;
};

// The sphere that leads an upright capsule or a sphere into the ground, in the
// terrain's frame; false for other shapes and tilted capsules.
bool leadingSphere(const btConvexShape& shape, const btTransform& toLocal, const btTransform& from,
                   btVector3& offset, btScalar& radius) {
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    radius = static_cast<const btSphereShape&>(shape).getRadius();
    offset.setZero();
    return true;
  }
  if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto& capsule = static_cast<const btCapsuleShape&>(shape);
  const btVector3 axis =
      toLocal.getBasis() * from.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  if (btFabs(axis.x()) + btFabs(axis.z()) > 1e-4f * (btFabs(axis.y()) + 1e-3f)) return false;
  radius = capsule.getRadius();
  offset.setValue(0, -btFabs(axis.y()), 0);
  return true;
}

}  // namespace

void sweepHeightfield(const btCollisionObject& terrain, const btConvexShape& shape, const btTransform& from,
                      const btTransform& to, btCollisionWorld::ConvexResultCallback& cb) {
  const btTransform toLocal = terrain.getWorldTransform().inverse();
  const btVector3 a = toLocal * from.getOrigin();
  const btVector3 b = toLocal * to.getOrigin();
  btVector3 offset;
  btScalar radius = 0;
  if (leadingSphere(shape, toLocal, from, offset, radius)) {
    radius += terrain.getCollisionShape()->getMargin();
    const btVector3 sa = a + offset;
    const btVector3 sb = b + offset;
    btVector3 lo = sa;
    btVector3 hi = sa;
    lo.setMin(sb);
    hi.setMax(sb);
    const btVector3 grow(radius + 1e-3f, radius + 1e-3f, radius + 1e-3f);
    lo -= grow;
    hi += grow;
    SphereTriangleSweep sweep(terrain, cb, sa, sb, radius, lo, hi);
    static_cast<const btHeightfieldTerrainShape*>(terrain.getCollisionShape())->processAllTriangles(&sweep, lo, hi);
    return;
  }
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
