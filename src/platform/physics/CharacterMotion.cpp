// Capsule collide-and-slide, written as convex sweeps with Y up (Bullet's own
// kinematic controller assumes Z up). A move runs three passes: lift (jump and
// step offset), sideways slide, drop (gravity and undoing the lift).

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/HeightfieldSweep.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace bt {
namespace {

constexpr float kTiny = 1e-6f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

struct SweepHit {
  float distance = 0.0f;  // travel of the capsule centre until contact
  glm::vec3 normal{0.0f};
  glm::vec3 point{0.0f};
};

// Nearest surface the capsule moves into. Surfaces it is leaving or grazing are
// skipped: a capsule resting against a wall must be free to slide along it.
struct CapsuleSweepCallback : btCollisionWorld::ConvexResultCallback {
  CapsuleSweepCallback(const Collider* s, LayerMask m, const btVector3& d) : self(s), mask(m), dir(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return blocksCharacter(*self, mask, colliderOf(o)) && !deferral.defer(o);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < 1e-12f) return m_closestHitFraction;
    n.normalize();
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    point = r.m_hitPointLocal;  // world space for convex sweeps
    hit = true;
    return r.m_hitFraction;
  }
  const Collider* self;
  LayerMask mask;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  bool hit = false;
  HeightfieldDeferral deferral;
};

// Per other object, the deepest penetration of the capsule.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  PenetrationCallback(const Collider* s, LayerMask m) : self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocksCharacter(*self, mask, colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const float d = cp.getDistance();
    if (d > -1e-3f) return 0;
    const bool selfIsA = colliderOf(a->getCollisionObject()) == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    const btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    for (auto& e : deepest) {
      if (e.object == other) {
        if (d < e.depth) {
          e.depth = d;
          e.normal = n;
        }
        return 0;
      }
    }
    deepest.push_back({other, d, n});
    return 0;
  }
  struct Entry {
    const btCollisionObject* object;
    float depth;
    btVector3 normal;
  };
  const Collider* self;
  LayerMask mask;
  std::vector<Entry> deepest;
};

class Mover {
 public:
  Mover(btCollisionWorld& world, Collider& c, int maxIterations)
      : world_(world), c_(c), s_(*c.character), maxIterations_(std::max(1, maxIterations)) {}

  // Sweeps along `delta`, probing one skin width further so that contacts
  // within the skin count. Returns false when the way is free.
  bool sweep(const glm::vec3& from, const glm::vec3& delta, SweepHit& out) const {
    const float len = glm::length(delta);
    if (len < kTiny) return false;
    const glm::vec3 dir = delta / len;
    const glm::vec3 to = from + dir * (len + s_.skinWidth);
    btTransform a(btQuaternion::getIdentity(), toBt(from));
    btTransform b(btQuaternion::getIdentity(), toBt(to));
    CapsuleSweepCallback cb(&c_, s_.collideMask, toBt(dir));
    convexSweep(world_, *static_cast<btConvexShape*>(c_.shape.get()), a, b, cb, cb.deferral);
    if (!cb.hit) return false;
    out.distance = cb.m_closestHitFraction * (len + s_.skinWidth);
    out.normal = toGlm(cb.normal);
    out.point = toGlm(cb.point);
    return true;
  }

  // Moves along `delta`, stopping one skin width short of a hit. Returns the
  // travel on a hit and -1 when the way was free.
  float advance(glm::vec3& pos, const glm::vec3& delta, SweepHit* hitOut = nullptr) const {
    const float len = glm::length(delta);
    if (len < kTiny) return -1.0f;
    SweepHit hit;
    if (!sweep(pos, delta, hit)) {
      pos += delta;
      return -1.0f;
    }
    const float travel = std::clamp(hit.distance - s_.skinWidth, 0.0f, len);
    pos += delta / len * travel;
    if (hitOut) *hitOut = hit;
    return travel;
  }

  [[nodiscard]] bool walkable(const glm::vec3& n) const { return n.y >= s_.minWalkableNormalY - 1e-4f; }

  void placeAt(const glm::vec3& pos) {
    btTransform t(btQuaternion::getIdentity(), toBt(pos));
    c_.object->setWorldTransform(t);
  }

  // Pushes the capsule out of anything it sank into (a teleport, a collider
  // moved onto it); sweeps that start inside a surface are unreliable.
  glm::vec3 depenetrate(glm::vec3 pos) {
    for (int i = 0; i < 4; ++i) {
      placeAt(pos);
      PenetrationCallback cb(&c_, s_.collideMask);
      world_.contactTest(c_.object.get(), cb);
      if (cb.deepest.empty()) break;
      glm::vec3 push{0.0f};
      for (const auto& e : cb.deepest) push += toGlm(e.normal) * (-e.depth + 0.5f * s_.skinWidth);
      pos += push;
    }
    return pos;
  }

  struct Result {
    glm::vec3 position{0.0f};
    CollisionFlags flags = CollisionFlags::None;
    bool badStep = false;
  };

  // One try at the move. `step` is the lift for climbing ledges; `snap` lets
  // the drop reach the ground up to the step offset further down.
  Result attempt(const glm::vec3& start, const glm::vec3& horizontal, float up, float down, float step,
                 bool snap) const {
    Result r;
    glm::vec3 pos = start;

    float stepDone = 0.0f;
    const float lift = up + step;
    if (lift > kTiny) {
      SweepHit hit;
      float travel = advance(pos, kUp * lift, &hit);
      if (travel >= 0.0f) {
        if (up > 0.0f) r.flags |= CollisionFlags::Above;
      } else {
        travel = lift;
      }
      stepDone = std::max(0.0f, travel - up);
    }

    const float footLimit = start.y - 0.5f * s_.height + s_.stepOffset + s_.skinWidth;
    pos = slide(pos, horizontal, footLimit, r.flags);

    // Probe the skin even without a drop, so a resting capsule still finds its ground.
    const float fall = std::max(stepDone + down, 2.0f * kTiny);
    Drop d = settle(pos, fall, footLimit, r.flags);
    // Walking down a slope or a stair outruns gravity; stay on the ground
    // when it is within the step offset.
    if (snap && !hasFlag(r.flags, CollisionFlags::Below)) {
      glm::vec3 snapped = pos;
      CollisionFlags snapFlags = CollisionFlags::None;
      const Drop ds = settle(snapped, s_.stepOffset, footLimit, snapFlags);
      if (hasFlag(snapFlags, CollisionFlags::Below)) {
        pos = snapped;
        r.flags |= snapFlags;
        d.groundY = ds.groundY;
      }
    }
    r.position = pos;
    // A lift that ends on a slope too steep, or on a ledge beyond the step
    // reach, was no step: the move is redone without it.
    const bool grounded = hasFlag(r.flags, CollisionFlags::Below);
    r.badStep = stepDone > kTiny && ((!grounded && d.touchedSteep && pos.y > start.y + 1e-4f) ||
                                     (grounded && d.groundY > footLimit));
    return r;
  }

  // The rounded bottom meets a ledge's rim at a steep angle even when the
  // ledge top is flat; look at the surface just inside the rim instead.
  // Returns the height of the ledge top when there is a walkable one. (Sweep
  // contact points are only good to a collision margin; the ray is exact.)
  std::optional<float> rimTop(const SweepHit& hit) const {
    glm::vec3 inward{-hit.normal.x, 0.0f, -hit.normal.z};
    const float len = glm::length(inward);
    if (len < 1e-4f) return std::nullopt;
    const glm::vec3 from = hit.point + inward / len * 0.05f + kUp * 0.1f;
    const glm::vec3 to = from - kUp * 0.2f;
    struct Filtered : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocksCharacter(*self, mask, colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
      }
      const Collider* self = nullptr;
      LayerMask mask = kAllLayers;
    } ray(toBt(from), toBt(to));
    ray.self = &c_;
    ray.mask = s_.collideMask;
    world_.rayTest(toBt(from), toBt(to), ray);
    if (!ray.hasHit() || !walkable(toGlm(ray.m_hitNormalWorld.normalized()))) return std::nullopt;
    return ray.m_hitPointWorld.y();
  }

  // Moves down until walkable ground (sets Below) or the distance is used up.
  // Returns whether it slid off a surface too steep to stand on.
  struct Drop {
    bool touchedSteep = false;
    float groundY = 0.0f;  // contact height of the ground found
  };

  // Falls by `distance`: one sweep when it meets ground or nothing, the
  // sliding drop when a steep surface is in the way.
  Drop settle(glm::vec3& pos, float distance, float footLimit, CollisionFlags& flags) const {
    Drop d;
    glm::vec3 probe = pos;
    SweepHit hit;
    if (advance(probe, -kUp * distance, &hit) < 0.0f) {
      pos = probe;
      return d;
    }
    if (walkable(hit.normal)) {
      d.groundY = hit.point.y;
    } else if (const auto top = rimTop(hit); top && *top <= footLimit) {
      d.groundY = *top;
    } else {
      return drop(pos, distance, footLimit, flags);
    }
    pos = probe;
    flags |= CollisionFlags::Below;
    return d;
  }

  // Rims count as ground only up to footLimit (the step reach).
  Drop drop(glm::vec3& pos, float distance, float footLimit, CollisionFlags& flags) const {
    Drop d;
    glm::vec3 remaining = -kUp * distance;
    for (int i = 0; i < maxIterations_; ++i) {
      const float len = glm::length(remaining);
      if (len < kTiny) break;
      SweepHit hit;
      const float travel = advance(pos, remaining, &hit);
      if (travel < 0.0f) break;
      if (walkable(hit.normal)) {
        flags |= CollisionFlags::Below;
        d.groundY = hit.point.y;
        break;
      }
      if (const auto top = rimTop(hit); top && *top <= footLimit) {
        flags |= CollisionFlags::Below;
        d.groundY = *top;
        break;
      }
      // Too steep to stand on: slide off it instead of sticking.
      flags |= CollisionFlags::Sides;
      d.touchedSteep = true;
      const glm::vec3 left = remaining / len * (len - travel);
      remaining = left - hit.normal * glm::dot(left, hit.normal);
      if (remaining.y > 0.0f) remaining.y = 0.0f;
    }
    return d;
  }

  // Horizontal collide-and-slide. Walkable surfaces are slid along as they are
  // (which walks up gentle slopes); steeper ones act as vertical walls, so the
  // capsule cannot be pushed up them. So does a walkable-looking contact above
  // the step reach: the rounded bottom would otherwise ride up any ledge's rim.
  glm::vec3 slide(glm::vec3 pos, const glm::vec3& delta, float footLimit, CollisionFlags& flags) const {
    glm::vec3 remaining = delta;
    glm::vec3 planes[2];
    int planeCount = 0;
    for (int i = 0; i < maxIterations_; ++i) {
      const float len = glm::length(remaining);
      if (len < kTiny) break;
      SweepHit hit;
      const float travel = advance(pos, remaining, &hit);
      if (travel < 0.0f) break;
      glm::vec3 n = hit.normal;
      const bool ground = walkable(n) && hit.point.y <= footLimit && n.y > 0.05f;
      if (!ground) {
        flags |= CollisionFlags::Sides;
        n.y = 0.0f;
        if (glm::length(n) < 1e-4f) break;
        n = glm::normalize(n);
      }
      const glm::vec3 left = remaining / len * (len - travel);
      // Up a walkable slope the rest is lifted onto it, keeping the horizontal
      // speed; anything else is slid along.
      glm::vec3 next = ground ? left - kUp * (glm::dot(left, n) / n.y) : left - n * glm::dot(left, n);
      // In a crease between two walls only the line along both is free.
      if (planeCount > 0 && glm::dot(next, planes[planeCount - 1]) < -kTiny) {
        glm::vec3 crease = glm::cross(planes[planeCount - 1], n);
        const float cl = glm::length(crease);
        if (cl < 1e-4f) break;
        crease /= cl;
        next = crease * glm::dot(left, crease);
      }
      if (planeCount < 2) planes[planeCount++] = n;
      else planes[1] = n;
      if (glm::dot(next, delta) <= 0.0f) break;
      remaining = next;
    }
    return pos;
  }

  CollisionFlags run(const glm::vec3& displacement, bool worldChanged) {
    const bool wasGrounded = hasFlag(s_.lastFlags, CollisionFlags::Below);
    // Moves never sink a capsule into anything; only teleports and colliders
    // placed or moved onto it do.
    const glm::vec3 start = worldChanged ? depenetrate(c_.position) : c_.position;
    const glm::vec3 horizontal{displacement.x, 0.0f, displacement.z};
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::max(-displacement.y, 0.0f);
    const bool canStep = wasGrounded && displacement.y <= 0.0f && glm::length(horizontal) > kTiny &&
                         s_.stepOffset > 0.0f;

    const bool snap = wasGrounded && displacement.y <= 0.0f && s_.stepOffset > 0.0f;

    // Plain slide first; only when something blocked the way is the stepped
    // move tried, and kept if it got further.
    Result r = attempt(start, horizontal, up, down, 0.0f, snap);
    if (canStep && hasFlag(r.flags, CollisionFlags::Sides)) {
      const Result stepped = attempt(start, horizontal, up, down, s_.stepOffset, snap);
      const glm::vec3 dir = glm::normalize(horizontal);
      if (!stepped.badStep && glm::dot(stepped.position - start, dir) > glm::dot(r.position - start, dir) + 1e-4f)
        r = stepped;
    }

    c_.position = r.position;
    placeAt(r.position);
    world_.updateSingleAabb(c_.object.get());
    s_.lastFlags = r.flags;
    return r.flags;
  }

 private:
  btCollisionWorld& world_;
  Collider& c_;
  CharacterState& s_;
  int maxIterations_;
};

}  // namespace

CollisionFlags PhysicsWorld::Impl::moveCharacter(Collider& c, const glm::vec3& displacement) {
  Mover mover(world, c, settings.maxSlideIterations);
  const bool changed = c.character->settledAt != changeCount;
  const CollisionFlags flags = mover.run(displacement, changed);
  c.character->settledAt = changeCount;
  return flags;
}

}  // namespace bt
