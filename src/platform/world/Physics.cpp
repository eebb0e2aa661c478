/*
 * Ties collider components to the collision world and answers queries in terms of those
 * components. Each enrolled collider gets a key, which the collision world carries as its user
 * value; hits and trigger events find their way back to the component through it. Transforms flow
 * one way, into the collision world, in syncTransforms(), and the casts and the trigger delivery
 * run that first. The camera's ray caster builds on the same world: its ray restarts behind
 * surfaces it should ignore, while its sweeps turn candidates down inside the query.
 */
#include "platform/world/Physics.h"

#include <algorithm>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace bt {

namespace {
// Trigger callbacks are protected in Component; naming them through a derived
// class is the one way outside the core to reach them.
struct TriggerCall : Component {
  // TriggerCall does not override the callback, so the pointer has Component's member type and
  // fits any component; the call through it still dispatches to the override.
  static void enter(Component& c, Collider& other) { (c.*&TriggerCall::onTriggerEnter)(other); }
  static void exit(Component& c, Collider& other) { (c.*&TriggerCall::onTriggerExit)(other); }
};

constexpr float kLongestQuery = 10000.0f;

// Both refs and the object's state are checked again before each component, because the previous
// callback may have destroyed or switched off either side.
void deliverTo(const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
  Collider* s = self.get();
  if (!s) return;
  GameObject& object = s->gameObject();
  for (std::size_t i = 0;; ++i) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    Collider* o = other.get();
    if (!o || !self.get()) return;
    // Null marks the end, so no component count is held that a callback could make out of date.
    Component* c = object.componentAt(i);
    if (!c) return;
    if (enter) {
      TriggerCall::enter(*c, *o);
    } else {
      TriggerCall::exit(*c, *o);
    }
  }
}
}  // namespace

Physics::Physics(World& world, const PhysicsWorldSettings& settings) : scene_(&world), world_(settings) {
  world.setService<Physics>(this);
  systems_[0] = world.addSystem(World::Phase::FrameStart, [this] { syncTransforms(); });
  systems_[1] = world.addSystem(World::Phase::PostLate, [this] { deliverTriggers(); });
}

// The world is gone by now (services outlive it), so it is not touched here.
Physics::~Physics() {
  // Components still alive must not reach a service that is gone.
  for (auto& [key, c] : byKey_) {
    c->physics_ = nullptr;
    c->id_ = {};
    c->key_ = 0;
  }
}

// Keys count up from 1 and are not handed out twice, so a stale user value finds nothing instead
// of a newer collider, and 0 can stand for no key. order_ keeps the sequence that the hash map
// loses.
std::uint64_t Physics::enroll(Collider& c) {
  const std::uint64_t key = nextKey_++;
  byKey_[key] = &c;
  order_.push_back(&c);
  return key;
}

void Physics::withdraw(Collider& c) {
  byKey_.erase(c.key_);
  auto it = std::find(order_.begin(), order_.end(), &c);
  if (it != order_.end()) {
    *it = nullptr;
    // The slot is only blanked, so a walk over order_ keeps its place; the next sync closes the
    // gaps.
    orderDirty_ = true;
  }
}

Collider* Physics::colliderFor(ColliderId id) const {
  auto value = world_.userValue(id);
  // Null for an id the collision world does not know; a key already withdrawn ends in null below.
  if (!value) return nullptr;
  auto it = byKey_.find(*value);
  return it == byKey_.end() ? nullptr : it->second;
}

std::vector<Collider*> Physics::colliders() const {
  std::vector<Collider*> out;
  for (Collider* c : order_) {
    if (c && c->isLive()) out.push_back(c);
  }
  return out;
}

void Physics::syncTransforms() {
  if (orderDirty_) {
    // Done ahead of the version test, so gaps are closed even when nothing moved.
    order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end());
    orderDirty_ = false;
  }
  // Every query syncs first, most of them with nothing moved since the last one.
  const std::uint64_t poses = scene_->poseVersion(), tags = scene_->tagVersion();
  // Both numbers are scene-wide, so an unchanged scene costs two comparisons and no walk over the
  // colliders.
  if (poses == syncedPoses_ && tags == syncedTags_) return;
  const bool retag = tags != syncedTags_;
  // A rebuild inside syncPose may not enroll, so the list is stable here.
  for (Collider* c : order_) {
    if (!c || !c->live_) continue;
    if (retag) c->syncTag();
    c->syncPose();
  }
  // These were read before the loop, so a change made during it still differs from the stored
  // value and brings on another sync.
  syncedPoses_ = poses;
  syncedTags_ = tags;
}

void Physics::deliverTriggers() {
  syncTransforms();
  const std::vector<TriggerEvent> events = world_.updateTriggers();
  if (events.empty()) return;
  struct Crossing {
    Ref<Collider> trigger, other;
    bool enter;
  };
  // Every event becomes a pair of refs before the first callback runs. Callbacks may destroy
  // colliders, which would leave raw pointers dangling, while a ref can be checked.
  std::vector<Crossing> crossings;
  crossings.reserve(events.size());
  for (const TriggerEvent& e : events) {
    auto a = byKey_.find(e.triggerUserValue);
    auto b = byKey_.find(e.otherUserValue);
    if (a == byKey_.end() || b == byKey_.end()) continue;
    crossings.push_back({a->second->ref<Collider>(), b->second->ref<Collider>(), e.kind == TriggerEventKind::Enter});
  }
  for (const Crossing& x : crossings) {
    deliverTo(x.trigger, x.other, x.enter);
    deliverTo(x.other, x.trigger, x.enter);
  }
}

// Leaves `hit` untouched when it returns false, whether nothing was met or the collider has been
// withdrawn.
bool Physics::fillHit(const std::optional<QueryHit>& q, RaycastHit& hit) const {
  if (!q) return false;
  auto it = byKey_.find(q->userValue);
  if (it == byKey_.end()) return false;
  hit.collider = it->second;
  hit.gameObject = &it->second->gameObject();
  hit.transform = &hit.gameObject->transform();
  hit.point = q->point;
  hit.normal = q->normal;
  hit.distance = q->distance;
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      const Collider* ignore, LayerMask layers) {
  syncTransforms();
  QueryFilter filter;
  filter.layers = layers;
  if (ignore) filter.ignore = ignore->colliderId();
  return fillHit(world_.raycast(origin, direction, std::min(maxDistance, kLongestQuery), filter), hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, const Collider* ignore,
                      LayerMask layers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, ignore, layers);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, const Collider* ignore, LayerMask layers) {
  syncTransforms();
  QueryFilter filter;
  filter.layers = layers;
  if (ignore) filter.ignore = ignore->colliderId();
  return fillHit(world_.sphereCast(origin, radius, direction, std::min(maxDistance, kLongestQuery), filter), hit);
}

std::optional<RayHit> PhysicsRayCaster::cast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                              std::string_view tagFilter) const {
  constexpr int kMaxPassed = 16;
  constexpr float kNudge = 1e-3f;
  // Unit length makes hit distances and `travelled` share world units.
  const Vec3 dir = glm::normalize(direction);
  float travelled = 0.0f;
  const Collider* skip = nullptr;
  // Seventeen casts at most: sixteen surfaces can be passed, and the last cast may still find a
  // match behind them.
  for (int i = 0; i <= kMaxPassed && travelled < maxDistance; ++i) {
    RaycastHit hit;
    if (!physics_->Raycast(origin + dir * travelled, dir, hit, maxDistance - travelled, skip)) return std::nullopt;
    if (tagFilter.empty() || hit.collider->compareTag(tagFilter)) {
      // The hit's distance counts from the restart point. With an untagged surface at 3 the ray
      // restarts at 3.001, and a match 1.999 further on is reported at 5.
      return RayHit{hit.point, hit.normal, travelled + hit.distance, hit.collider->tag()};
    }
    travelled += hit.distance + kNudge;
    // Only the latest collider is skipped; the nudge carries the start past its surface.
    skip = hit.collider;
  }
  return std::nullopt;
}

namespace {
// Runs a selective sphere cast and hands back the hit with the bounds of what
// it met (and its id in `met`).
std::optional<RayHit> selectiveSweep(Physics& physics, const Vec3& origin, float radius, const Vec3& direction,
                                     float maxDistance, const std::function<bool(const QueryCandidate&)>& counts,
                                     ColliderId* met = nullptr) {
  // The sweep below goes to the collision world directly, past the casts that would have synced.
  physics.syncTransforms();
  struct Seen {
    ColliderId id;
    Vec3 lo, hi;
  };
  // The bounds come with the candidates, so each accepted one is noted and the one that was hit is
  // looked up by id afterwards.
  std::vector<Seen> seen;
  const QueryAccept accept = [&](const QueryCandidate& c) {
    if (!counts(c)) return false;
    seen.push_back({c.collider, c.boundsMin, c.boundsMax});
    return true;
  };
  const auto q = physics.collisionWorld().sphereCast(origin, radius, direction, std::min(maxDistance, kLongestQuery),
                                                     QueryFilter{}, accept);
  if (!q) return std::nullopt;
  if (met) *met = q->collider;
  RayHit hit{q->point, q->normal, q->distance, q->tag};
  for (const Seen& s : seen) {
    if (s.id != q->collider) continue;
    hit.boundsMin = s.lo;
    hit.boundsMax = s.hi;
    break;
  }
  return hit;
}

bool holds(const std::vector<ColliderId>& ids, ColliderId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

std::optional<RayHit> PhysicsRayCaster::sweep(const CameraSweep& q) const {
  const auto counts = [&q](const QueryCandidate& c) {
    if (c.character) return false;
    // With canopiesOnly set only colliders on the camera-only layer remain; without it, only those
    // off that layer.
    if (((c.layers & layerBit(kCameraOnlyLayer)) != 0) != q.canopiesOnly) return false;
    // Tested before the pass tags and the size, so a wall counts however small it is, even if its
    // tag is also listed to pass.
    if (!q.wallTag.empty() && c.tag == q.wallTag) return true;
    for (const std::string& t : q.passTags)
      if (c.tag == t) return false;
    const Vec3 size = c.boundsMax - c.boundsMin;
    // The longest side decides: with a minimum of 1, a post of 0.2 by 3 by 0.2 blocks and a cube
    // of 0.5 does not.
    return std::max({size.x, size.y, size.z}) >= q.minObstacleSize;
  };
  // A rabbit pressed against a trunk has its pivot closer to the bark than the
  // sphere is wide. What the start sphere already overlaps is left to a thin
  // probe, so touching a trunk does not drop the camera into the rabbit's head.
  constexpr int kMostOverlaps = 8;
  constexpr float kThinProbe = 0.05f;
  std::vector<ColliderId> inside;
  std::optional<RayHit> hit;
  // Each turn sweeps again without the colliders found overlapping so far. If the start touches
  // two trunks, the first two turns collect them and the third finds the wall at 4.
  for (int i = 0; i < kMostOverlaps; ++i) {
    ColliderId met;
    hit = selectiveSweep(*physics_, q.origin, q.radius, q.direction, q.maxDistance,
                         [&](const QueryCandidate& c) { return !holds(inside, c.collider) && counts(c); }, &met);
    if (!hit || hit->distance > 0.0f) break;
    inside.push_back(met);
    // Without this, using up the last turn would return an overlap as an obstacle at distance 0.
    hit.reset();
  }
  // With no overlap the wide sweep is the whole answer, and a sphere no wider than the probe would
  // gain nothing from it.
  if (inside.empty() || q.radius <= kThinProbe) return hit;
  // A pivot inside the surface itself (a canopy the rabbit climbed into) sees through it.
  auto thin = selectiveSweep(*physics_, q.origin, kThinProbe, q.direction, q.maxDistance,
                             [&](const QueryCandidate& c) { return holds(inside, c.collider); });
  // A probe distance of 0 means the origin lies in or against the surface, which is then ignored.
  // Otherwise the nearer hit wins: a trunk at 0.3 beats a wall at 4.
  if (thin && thin->distance > 0.0f && (!hit || thin->distance < hit->distance)) return thin;
  return hit;
}

std::optional<RayHit> PhysicsRayCaster::sweepTagged(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, std::string_view tag) const {
  // The tag alone decides here: characters and small things count too, and an overlap at the start
  // comes back as a hit at distance 0.
  return selectiveSweep(*physics_, origin, radius, direction, maxDistance,
                        [tag](const QueryCandidate& c) { return c.tag == tag; });
}

}  // namespace bt
