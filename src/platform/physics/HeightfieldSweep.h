#pragma once
// Private to bt_physics: convex sweeps against heightfields.
//
// Bullet tests every triangle of the grid cells around a sweep's box, one cell
// wider on each side, with a full time-of-impact query each. On terrain that
// made each capsule sweep cost tens of microseconds. This path takes only the
// triangles under the swept box. Spheres and upright capsules meet them in
// closed form (only a capsule's bottom sphere can touch a heightfield); other
// shapes get a plain linear cast per triangle whose plane they come near
// (sweeps never rotate).

#include <btBulletCollisionCommon.h>

#include <vector>

namespace bt {

[[nodiscard]] inline bool isHeightfield(const btCollisionObject* o) {
  return o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
}

// Reports hits to cb.addSingleResult (world-space normal) like convexSweepTest does.
void sweepHeightfield(const btCollisionObject& terrain, const btConvexShape& shape, const btTransform& from,
                      const btTransform& to, btCollisionWorld::ConvexResultCallback& cb);

// convexSweepTest, with heightfields taken through sweepHeightfield. The
// callback's needsCollision must call deferHeightfield() for its heightfields.
struct HeightfieldDeferral {
  // Returns true when the object was put aside for the later pass.
  bool defer(const btCollisionObject* o) const {
    if (!isHeightfield(o)) return false;
    deferred.push_back(o);
    return true;
  }
  mutable std::vector<const btCollisionObject*> deferred;
};

void convexSweep(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from, const btTransform& to,
                 btCollisionWorld::ConvexResultCallback& cb, HeightfieldDeferral& deferral);

}  // namespace bt
