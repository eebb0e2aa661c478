/*
 * Implements the collision world on top of Bullet: it owns colliders and capsules in
 * generation-checked slots, answers ray and sphere queries, and reports trigger crossings.
 * Creation fills a slot, builds the Bullet shape and object, places it and then adds it to the
 * world if enabled; removal runs that in reverse and leaves the slot for reuse under a new
 * generation. Bullet objects carry a raw pointer back to their Collider, which is how callbacks
 * get from a hit to ids, tags and layers. Trigger overlaps are remembered between updateTriggers
 * calls, and exits forced by removal or disabling wait in pendingExits until the next one.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/Log.h"
#include "platform/physics/HeightfieldSweep.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace bt {
namespace {

// Broadphase groups. Only trigger pairs are cached: nothing else needs the
// pair list, queries walk the tree on their own.
constexpr int kGroupSolid = 1;
// A pair is cached when each side's mask contains the other's group. Solids have group 1 and mask
// 2, triggers the opposite, so solid with solid (1 & 2 = 0) and trigger with trigger are both left
// out.
constexpr int kGroupTrigger = 2;

// Layers match when any bit is shared: a collider on layers 4 passes a mask of 6 but not a mask of
// 3. A default-constructed ignore id has generation 0, so it excludes nothing.
bool acceptsForQuery(const btCollisionObject* o, const QueryFilter& filter) {
  const Collider* c = colliderOf(o);
  return c != nullptr && !c->trigger && c->enabled && (c->layers & filter.layers) != 0 &&
         c->id() != filter.ignore &&
         std::find(filter.alsoIgnore.begin(), filter.alsoIgnore.end(), c->id()) == filter.alsoIgnore.end();
}

// The filter, then the caller's own say (when it gave one).
bool acceptsForQuery(const btCollisionObject* o, const QueryFilter& filter, const QueryAccept& accept) {
  // The cheap test runs first, so the caller's function never sees triggers, disabled colliders or
  // ignored ids, and no bounds are computed for them.
  if (!acceptsForQuery(o, filter)) return false;
  if (!accept) return true;
  const Collider* c = colliderOf(o);
  btVector3 lo, hi;
  // The candidate's bounds are the world-space, axis-aligned box of the shape at its current
  // transform, so a rotated box reports a larger volume than it fills.
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  return accept(QueryCandidate{c->id(), c->tag, c->userValue, c->character.has_value(), c->layers, toGlm(lo), toGlm(hi)});
}

// Overriding needsCollision replaces Bullet's own group and mask check, so what a query sees is
// decided by the Collider's fields and not by the broadphase groups.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsForQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
  }
  QueryFilter filter;
};

// The filter and the accept function are held by reference, so both must outlive the sweep.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f, const QueryAccept& a)
      : ClosestConvexResultCallback(from, to), filter(f), accept(a) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The order matters because defer has a side effect: it queues the heightfield for the later
    // pass. Running the filter first keeps rejected terrain out of that queue. A deferred object
    // yields false here, so Bullet does not sweep it itself.
    return acceptsForQuery(o, filter, accept) && !deferral.defer(o);
  }
  const QueryFilter& filter;
  const QueryAccept& accept;
  HeightfieldDeferral deferral;
};

// Keeps the deepest overlap of a probe object with the accepted colliders.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* p, const QueryFilter& f, const QueryAccept& a)
      : probe(p), filter(f), accept(a) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsForQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter, accept);
  }
  // Distances are negative when penetrating, so smaller means deeper: after a contact at -0.1, one
  // at -0.3 replaces it and a later one at -0.2 is ignored. Exact touching (0) counts as an
  // overlap, a positive gap does not.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btScalar d = cp.getDistance();
    if (d > 0 || d >= depth) return 0;
    // Bullet may pass the probe as either side of the pair, so its side is looked up for each
    // contact before the normal and the point are read.
    const bool probeIsA = a->getCollisionObject() == probe;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    // Equal depths keep the lower id, so the answer does not hang on traversal order.
    if (d == depth && found && colliderOf(other)->id() > colliderOf(hit)->id()) return 0;
    depth = d;
    found = true;
    hit = other;
    // m_normalWorldOnB points from B to A.
    normal = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    // The point is taken from the other object's surface, not the probe's, to match what QueryHit
    // promises.
    point = probeIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    return 0;
  }
  const btCollisionObject* probe;
  const QueryFilter& filter;
  const QueryAccept& accept;
  bool found = false;
  // Starts at the largest value so that the first touching or penetrating contact is taken.
  btScalar depth = std::numeric_limits<btScalar>::max();
  const btCollisionObject* hit = nullptr;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

// Answers yes or no for one pair. Bullet can also report contacts that are near but still apart,
// hence the distance check; exact touching counts.
struct AnyPenetration : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) found = true;
    return 0;
  }
  bool found = false;
};

// Tag and user value are copied, so a hit stays readable after its collider is removed. A normal
// too short to normalize is passed on as it is, which avoids dividing by zero.
QueryHit makeHit(const Collider& c, const btVector3& point, btVector3 normal, float distance) {
  if (normal.length2() > 1e-12f) normal.normalize();
  return QueryHit{c.id(), toGlm(point), toGlm(normal), distance, c.tag, c.userValue};
}


bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fills the collider's shape from the settings; returns an error text or "".
std::string buildShape(Collider& c, const ColliderShape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    const glm::vec3 h = box->halfExtents;
    // The finite check is needed besides the sign checks: a NaN compares false with everything and
    // would slip past "<= 0".
    if (!finite(h) || h.x <= 0 || h.y <= 0 || h.z <= 0) return "box half-extents must be positive";
    auto s = std::make_unique<btBoxShape>(toBt(h));
    // Bullet carves the margin out of the box; keep it below the smallest side.
    s->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
    c.shape = std::move(s);
    return {};
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    // Written as a negated comparison so that NaN is refused as well as zero and negative values.
    if (!(sphere->radius > 0)) return "sphere radius must be positive";
    c.shape = std::make_unique<btSphereShape>(sphere->radius);
    return {};
  }
  if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    if (!(capsule->radius > 0) || !std::isfinite(capsule->height)) return "capsule radius must be positive";
    // Bullet's capsule height is the distance between the two cap centres, without the caps.
    // Radius 0.5 and height 2 give a cylinder of 1; a height below twice the radius gives 0, which
    // leaves a sphere.
    const float cylinder = std::max(0.0f, capsule->height - 2.0f * capsule->radius);
    c.shape = std::make_unique<btCapsuleShape>(capsule->radius, cylinder);
    return {};
  }
  if (const auto* mesh = std::get_if<TriangleMeshShape>(&shape)) {
    if (mesh->vertices.empty() || mesh->indices.empty() || mesh->indices.size() % 3 != 0)
      return "triangle mesh needs vertices and three indices per triangle";
    // Indices are checked before anything is stored, since Bullet would read vertices through them
    // without a bounds check.
    for (std::uint32_t i : mesh->indices)
      if (i >= mesh->vertices.size()) return "triangle mesh index out of range";
    c.meshVertices.reserve(mesh->vertices.size());
    for (const auto& v : mesh->vertices) {
      // Failing here leaves the collider half filled. That does no harm because the caller frees
      // the slot, and allocate replaces the whole Collider before the slot is used again.
      if (!finite(v)) return "triangle mesh vertex is not finite";
      c.meshVertices.push_back(toBt(v));
    }
    c.meshIndices.assign(mesh->indices.begin(), mesh->indices.end());
    // The array keeps pointers into meshVertices and meshIndices and copies nothing, so both
    // vectors must stay unchanged and alive as long as the shape. The vertex stride is the size of
    // btVector3, which is wider than three floats because of its padding.
    c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(c.meshVertices.size()), reinterpret_cast<btScalar*>(c.meshVertices.data()),
        static_cast<int>(sizeof(btVector3)));
    // The shape in turn points at meshArray, which the collider therefore also owns. The flag asks
    // for a quantized tree, which takes less memory.
    c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
    return {};
  }
  const auto& field = std::get<HeightfieldShape>(shape);
  if (field.columns < 2 || field.rows < 2) return "heightfield needs at least 2 x 2 samples";
  if (!(field.cellSize > 0)) return "heightfield cell size must be positive";
  if (field.heights.size() != static_cast<std::size_t>(field.columns) * static_cast<std::size_t>(field.rows))
    return "heightfield sample count does not match columns x rows";
  // The height range is gathered because Bullet needs it for the bounds and for centring the grid;
  // the offset below uses the same two values.
  float lo = std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::lowest();
  for (float h : field.heights) {
    if (!std::isfinite(h)) return "heightfield height is not finite";
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  // Bullet's heightfield refers to the samples without copying them, so the collider keeps its own
  // copy and the shape is built on that, not on the caller's settings.
  c.heights = field.heights;
  // The 1 selects Y as the up axis. Scaling then stretches X and Z by the cell size and leaves
  // heights as given.
  auto s = std::make_unique<btHeightfieldTerrainShape>(field.columns, field.rows, c.heights.data(), lo, hi, 1,
                                                        false);
  s->setLocalScaling(btVector3(field.cellSize, 1.0f, field.cellSize));
  s->buildAccelerator();
  // Bullet centres the grid on its origin, height range included.
  c.shapeOffset = {0.5f * static_cast<float>(field.columns - 1) * field.cellSize, 0.5f * (lo + hi),
                   0.5f * static_cast<float>(field.rows - 1) * field.cellSize};
  // The offset set above moves the grid corner back to the pose position. With 5 columns, cell
  // size 2 and heights from 1 to 3, it is 4 along X and 2 along Y.
  c.shape = std::move(s);
  return {};
}

}  // namespace

namespace {
// Bullet's default pools hold 4096 contacts and pair algorithms (about 4 MB),
// far more than a level touches at once; an overflow falls back to the heap.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}
}  // namespace

PhysicsWorld::Impl::Impl(const PhysicsWorldSettings& s)
    : settings(s), configuration(poolSizes()), dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {
  // This callback is what fills a btGhostObject's list of overlapping objects; without it
  // updateTriggers would find every trigger empty.
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairCallback);
}

PhysicsWorld::Impl::~Impl() {
  // Bullet objects must leave the world before they are freed.
  for (auto& slot : slots)
    if (slot && slot->alive) removeFromWorld(*slot);
  // The pair cache holds a plain pointer to the callback, so it is cleared before the members are
  // destroyed.
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}

// Resolves an id to a live collider, or null. The generation must match, so an id kept after
// removal does not resolve to the slot's next occupant.
Collider* PhysicsWorld::Impl::get(ColliderId id) {
  if (!id.isValid() || id.index >= slots.size()) return nullptr;
  Collider* c = slots[id.index].get();
  return (c->alive && c->generation == id.generation) ? c : nullptr;
}

const Collider* PhysicsWorld::Impl::get(ColliderId id) const {
  return const_cast<Impl*>(this)->get(id);
}

// Takes a freed slot if there is one, else appends. The generation left in a freed slot is carried
// over to the new Collider. Colliders live on the heap, so the returned reference and Bullet's
// user pointers stay valid when the slot vector grows. The caller still has to set alive and raise
// liveCount.
Collider& PhysicsWorld::Impl::allocate() {
  std::uint32_t index;
  std::uint32_t generation = 1;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
    generation = slots[index]->generation;
  } else {
    index = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index] = std::make_unique<Collider>();
  Collider& c = *slots[index];
  c.index = index;
  c.generation = generation;
  return c;
}

void PhysicsWorld::Impl::syncTransform(Collider& c) {
  btTransform t;
  if (c.character) {
    // Capsules stay upright whatever the object's orientation.
    t.setIdentity();
    t.setOrigin(toBt(c.position));
  } else {
    t.setRotation(toBt(c.rotation));
    t.setOrigin(toBt(c.position));
    // The offset is applied on the right, in the collider's local space, so it turns with the
    // rotation and a rotated heightfield pivots about its corner.
    t = t * btTransform(btQuaternion::getIdentity(), toBt(c.shapeOffset));
  }
  c.object->setWorldTransform(t);
  // Bullet does not notice a changed transform by itself. Without the refresh, queries and trigger
  // pairs would go on using the old bounds.
  if (c.inWorld) world.updateSingleAabb(c.object.get());
}

// The collider's transform must be set beforehand, as Bullet computes the broadphase bounds while
// adding. Calling it twice is harmless, and changeCount rises only on a real addition.
void PhysicsWorld::Impl::addToWorld(Collider& c) {
  if (c.inWorld) return;
  ++changeCount;
  if (c.trigger)
    world.addCollisionObject(c.object.get(), kGroupTrigger, kGroupSolid);
  else
    world.addCollisionObject(c.object.get(), kGroupSolid, kGroupTrigger);
  c.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(Collider& c) {
  if (!c.inWorld) return;
  world.removeCollisionObject(c.object.get());
  c.inWorld = false;
}

// Tags and values are read at the moment of the call. An id that no longer resolves leaves an
// empty tag and a value of 0, so events must be made before the slot is recycled.
TriggerEvent PhysicsWorld::Impl::makeEvent(TriggerEventKind kind, const Pair& p) const {
  TriggerEvent e;
  e.kind = kind;
  e.trigger = p.first;
  e.other = p.second;
  if (const Collider* t = get(p.first)) {
    e.triggerTag = t->tag;
    e.triggerUserValue = t->userValue;
  }
  if (const Collider* o = get(p.second)) {
    e.otherTag = o->tag;
    e.otherUserValue = o->userValue;
  }
  return e;
}

// Matches the id on both sides, since it may be the trigger or the visitor. Erasing the pair along
// with queuing its exit keeps updateTriggers from reporting the same exit again.
void PhysicsWorld::Impl::dropOverlapsOf(ColliderId id) {
  for (auto it = overlaps.begin(); it != overlaps.end();) {
    if (it->first == id || it->second == id) {
      pendingExits.push_back(makeEvent(TriggerEventKind::Exit, *it));
      it = overlaps.erase(it);
    } else {
      ++it;
    }
  }
}

// The order is fixed: overlaps are dropped while the id still resolves, so exit events get their
// tags, and index and generation are read before the slot is overwritten, which frees c. The
// caller's reference is dangling afterwards.
void PhysicsWorld::Impl::destroy(Collider& c) {
  removeFromWorld(c);
  dropOverlapsOf(c.id());
  const std::uint32_t index = c.index;
  std::uint32_t next = c.generation + 1;
  // Zero marks an invalid id, so a wrapped generation skips to 1.
  if (next == 0) next = 1;
  slots[index] = std::make_unique<Collider>();
  slots[index]->index = index;
  slots[index]->generation = next;
  freeSlots.push_back(index);
  --liveCount;
}

// Exact shape test for one pair. The ghost's list rests on bounding boxes alone, so a sphere near
// a box corner can be listed without touching it.
bool PhysicsWorld::Impl::overlapsNow(const Collider& trigger, const Collider& other) {
  AnyPenetration cb;
  world.contactPairTest(trigger.object.get(), other.object.get(), cb);
  return cb.found;
}

PhysicsWorld::PhysicsWorld(const PhysicsWorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

// Returns an invalid id and logs when the settings are refused. The trigger and position checks
// come before a slot is taken; shape errors are found after and have to give it back.
ColliderId PhysicsWorld::createCollider(const ColliderSettings& s) {
  const bool concave = std::holds_alternative<TriangleMeshShape>(s.shape) ||
                       std::holds_alternative<HeightfieldShape>(s.shape);
  if (s.isTrigger && concave) {
    log::error("physics: a trigger must be a box, sphere or capsule (tag '" + s.tag + "')");
    return {};
  }
  if (!finite(s.position)) {
    log::error("physics: collider position is not finite (tag '" + s.tag + "')");
    return {};
  }
  Collider& c = impl_->allocate();
  if (std::string error = buildShape(c, s.shape); !error.empty()) {
    log::error("physics: " + error + " (tag '" + s.tag + "')");
    const std::uint32_t index = c.index;
    // The generation can stay as it is, because no id for this attempt was handed out. liveCount
    // has not been raised yet either.
    impl_->slots[index]->alive = false;
    impl_->freeSlots.push_back(index);
    return {};
  }
  c.alive = true;
  ++impl_->liveCount;
  c.trigger = s.isTrigger;
  c.enabled = s.enabled;
  c.tag = s.tag;
  c.userValue = s.userValue;
  c.layers = s.layers;
  c.triggerMask = s.triggerMask;
  c.seenByTriggers = s.seenByTriggers;
  c.position = s.position;
  c.rotation = glm::normalize(s.rotation);
  if (c.trigger) {
    // updateTriggers casts trigger objects to btGhostObject, so the trigger flag and this type
    // must agree.
    c.object = std::make_unique<btGhostObject>();
    c.object->setCollisionFlags(c.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  } else {
    c.object = std::make_unique<btCollisionObject>();
  }
  c.object->setCollisionShape(c.shape.get());
  // colliderOf relies on this pointer, so it has to be set before the object enters the world,
  // where callbacks can meet it.
  c.object->setUserPointer(&c);
  c.object->setUserIndex(static_cast<int>(c.index));
  // Not in the world yet, so this sets just the transform; addToWorld then computes bounds from
  // it.
  impl_->syncTransform(c);
  if (c.enabled) impl_->addToWorld(c);
  return c.id();
}

ColliderId PhysicsWorld::createCharacter(const CharacterSettings& s) {
  if (!(s.radius > 0) || !std::isfinite(s.height) || !finite(s.position)) {
    log::error("physics: character needs a positive radius and a finite position (tag '" + s.tag + "')");
    return {};
  }
  Collider& c = impl_->allocate();
  c.alive = true;
  ++impl_->liveCount;
  c.enabled = s.enabled;
  c.tag = s.tag;
  c.userValue = s.userValue;
  c.layers = s.layers;
  c.position = s.position;
  c.rotation = glm::normalize(s.rotation);
  CharacterState state;
  state.radius = s.radius;
  // Raising the height to at least two radii keeps the cylinder length passed to the capsule shape
  // from going negative.
  state.height = std::max(s.height, 2.0f * s.radius);
  state.stepOffset = std::clamp(s.stepOffset, 0.0f, state.height);
  // Stored as a cosine so that a surface normal's Y can be compared directly: 45 degrees gives
  // about 0.707, 0 degrees gives 1 (flat ground alone) and 90 degrees gives about 0.
  state.minWalkableNormalY = std::cos(glm::radians(std::clamp(s.slopeLimitDegrees, 0.0f, 90.0f)));
  // Keeps a gap of at least 0.001 even when the settings ask for none.
  state.skinWidth = std::max(s.skinWidth, 0.001f);
  state.collideMask = s.collideMask;
  state.crowd = s.crowd;
  c.character = state;
  c.shape = std::make_unique<btCapsuleShape>(state.radius, state.height - 2.0f * state.radius);
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionFlags(c.object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  c.object->setActivationState(DISABLE_DEACTIVATION);
  c.object->setCollisionShape(c.shape.get());
  c.object->setUserPointer(&c);
  c.object->setUserIndex(static_cast<int>(c.index));
  impl_->syncTransform(c);
  if (c.enabled) impl_->addToWorld(c);
  return c.id();
}

bool PhysicsWorld::remove(ColliderId id) {
  Collider* c = impl_->get(id);
  if (!c) return false;
  impl_->destroy(*c);
  return true;
}

// Destroying replaces slot contents but never resizes the vector, so the loop stays valid. Ids
// handed out earlier go stale, and open overlaps still come out as exits at the next
// updateTriggers.
void PhysicsWorld::clear() {
  for (auto& slot : impl_->slots)
    if (slot && slot->alive) impl_->destroy(*slot);
}

bool PhysicsWorld::contains(ColliderId id) const { return impl_->get(id) != nullptr; }

bool PhysicsWorld::isCharacter(ColliderId id) const {
  const Collider* c = impl_->get(id);
  return c && c->character.has_value();
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
  const Collider* c = impl_->get(id);
  return c && c->trigger;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->liveCount; }

// Teleports without sweeping or blocking. A character's last move flags are left alone, so
// isGrounded keeps its old answer until they are next updated.
void PhysicsWorld::setPose(ColliderId id, const glm::vec3& position, const glm::quat& rotation) {
  Collider* c = impl_->get(id);
  if (!c) return;
  if (!finite(position)) {
    log::error("physics: ignored a non-finite position (tag '" + c->tag + "')");
    return;
  }
  const glm::quat q = glm::normalize(rotation);
  // Scenes re-sync every transform each frame; an unchanged one costs nothing.
  if (c->position == position && c->rotation == q) return;
  // A capsule's collision ignores its rotation, and rounding-sized moves can't
  // sink anything: neither asks the capsules to check for penetration.
  const bool turned = !c->character && std::abs(glm::dot(c->rotation, q)) < 1.0f - 1e-6f;
  // The absolute value above is there because q and -q are the same rotation. The dot product is
  // the cosine of half the angle, so 1 - 1e-6 ignores turns below roughly 0.16 degrees; moves up
  // to 0.0001 are ignored likewise. Such small changes are still stored and synced, they just
  // don't raise changeCount.
  const bool moved = glm::length(c->position - position) > 1e-4f;
  // A capsule that merely turned keeps its Bullet transform, which holds no rotation.
  const bool shapeMoved = c->position != position || !c->character;
  c->position = position;
  c->rotation = q;
  if (turned || moved) ++impl_->changeCount;
  if (shapeMoved) impl_->syncTransform(*c);
}

void PhysicsWorld::setPosition(ColliderId id, const glm::vec3& position) {
  if (const Collider* c = impl_->get(id)) setPose(id, position, c->rotation);
}

std::optional<Pose> PhysicsWorld::pose(ColliderId id) const {
  const Collider* c = impl_->get(id);
  if (!c) return std::nullopt;
  return Pose{c->position, c->rotation};
}

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  Collider* c = impl_->get(id);
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  if (enabled) {
    impl_->addToWorld(*c);
  } else {
    // Disabling takes the object out of the world but keeps its slot, pose and id. Its overlaps
    // end at once; if it is enabled again before the next updateTriggers, that call reports an
    // exit followed by an enter.
    impl_->removeFromWorld(*c);
    impl_->dropOverlapsOf(id);
    if (c->character) c->character->lastFlags = CollisionFlags::None;
  }
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
  const Collider* c = impl_->get(id);
  return c && c->enabled;
}

void PhysicsWorld::setTag(ColliderId id, std::string tag) {
  if (Collider* c = impl_->get(id)) c->tag = std::move(tag);
}

std::optional<std::string> PhysicsWorld::tag(ColliderId id) const {
  const Collider* c = impl_->get(id);
  if (!c) return std::nullopt;
  return c->tag;
}

void PhysicsWorld::setUserValue(ColliderId id, std::uint64_t value) {
  if (Collider* c = impl_->get(id)) c->userValue = value;
}

std::optional<std::uint64_t> PhysicsWorld::userValue(ColliderId id) const {
  const Collider* c = impl_->get(id);
  if (!c) return std::nullopt;
  return c->userValue;
}

// The new layers take effect without re-adding the object, since queries and triggers read them
// from the Collider. A trigger pair that no longer matches ends as an exit at the next
// updateTriggers.
void PhysicsWorld::setLayers(ColliderId id, LayerMask layers) {
  if (Collider* c = impl_->get(id)) {
    c->layers = layers;
    ++impl_->changeCount;
  }
}

// A refused non-finite move returns the previous flags, so a grounded character does not appear to
// leave the ground for one bad input. A disabled one returns None.
CollisionFlags PhysicsWorld::move(ColliderId id, const glm::vec3& displacement) {
  Collider* c = impl_->get(id);
  if (!c || !c->character) return CollisionFlags::None;
  if (!finite(displacement)) {
    log::error("physics: ignored a non-finite move (tag '" + c->tag + "')");
    return c->character->lastFlags;
  }
  if (!c->enabled) return CollisionFlags::None;
  return impl_->moveCharacter(*c, displacement);
}

CollisionFlags PhysicsWorld::lastMoveFlags(ColliderId id) const {
  const Collider* c = impl_->get(id);
  return (c && c->character) ? c->character->lastFlags : CollisionFlags::None;
}

// Collects crowd capsules whose broadphase bounds meet a cube reaching range to each side of the
// centre. A neighbour can therefore lie farther away than range, for instance towards a cube
// corner, and callers needing a true radius must measure it. An id that does not resolve excludes
// nobody.
void PhysicsWorld::crowdNear(ColliderId self, const glm::vec3& centre, float range,
                             std::vector<CrowdNeighbour>& out) const {
  struct Gather : btBroadphaseAabbCallback {
    const Collider* self = nullptr;
    std::vector<CrowdNeighbour>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      const Collider* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (c && c != self && c->enabled && c->character && c->character->crowd) {
        out->push_back({c->position, c->character->radius});
      }
      // Returning true keeps the walk going to the remaining candidates.
      return true;
    }
  } gather;
  // The caller's vector is emptied but keeps its capacity, so reusing one avoids repeated
  // allocation.
  out.clear();
  gather.self = impl_->get(self);
  gather.out = &out;
  const btVector3 r(range, range, range);
  impl_->broadphase.aabbTest(toBt(centre) - r, toBt(centre) + r, gather);
}

// Reads the flags of the last move instead of probing the ground.
bool PhysicsWorld::isGrounded(ColliderId id) const { return hasFlag(lastMoveFlags(id), CollisionFlags::Below); }

std::optional<QueryHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance, const QueryFilter& filter) const {
  const float len = glm::length(direction);
  // The negated comparisons also refuse NaN. The direction need not be unit length, but one too
  // short to normalize gives no hit.
  if (!(len > 1e-8f) || !(maxDistance > 0) || !finite(origin) || !std::isfinite(len)) return std::nullopt;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / len * maxDistance);
  RayCallback cb(from, to, filter);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  // Bullet reports a fraction of the whole segment, so multiplying by maxDistance gives world
  // units: a fraction of 0.25 over 10 is 2.5, whatever the direction's length.
  return makeHit(*colliderOf(cb.m_collisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

std::optional<QueryHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                 float maxDistance, const QueryFilter& filter) const {
  return sphereCast(origin, radius, direction, maxDistance, filter, QueryAccept{});
}

std::optional<QueryHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                 float maxDistance, const QueryFilter& filter,
                                                 const QueryAccept& accept) const {
  if (!(radius > 0) || !finite(origin)) return std::nullopt;
  btSphereShape sphere(radius);
  btTransform start(btQuaternion::getIdentity(), toBt(origin));

  // A temporary object that is never added to the world; it asks what the sphere already touches
  // at its start. Such an overlap is answered before any sweep, with distance 0, even when the
  // direction or maxDistance is zero.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(start);
  OverlapCallback overlap(&probe, filter, accept);
  impl_->world.contactTest(&probe, overlap);
  const float len = glm::length(direction);
  if (overlap.found) {
    btVector3 n = overlap.normal;
    // A centre deep inside gives no useful normal; face back along the cast.
    if (n.length2() < 1e-12f && len > 1e-8f) n = toBt(-direction / len);
    return makeHit(*colliderOf(overlap.hit), overlap.point, n, 0.0f);
  }

  // Checked after the overlap test, so a zero direction still works as a pure overlap query.
  if (!(len > 1e-8f) || !(maxDistance > 0) || !std::isfinite(len)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  btTransform end(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
  SweepCallback cb(start.getOrigin(), end.getOrigin(), filter, accept);
  // The callback's own deferral goes in here because needsCollision fills it during the ordinary
  // sweep; the heightfields queued there are then swept against the same callback, so the closest
  // hit wins across both.
  convexSweep(impl_->world, sphere, start, end, cb, cb.deferral);
  if (!cb.hasHit()) return std::nullopt;
  return makeHit(*colliderOf(cb.m_hitCollisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

// Compares the pairs touching now with those of the last call and returns the differences. A pair
// that entered and left between two calls goes unnoticed, as overlaps are sampled only here.
std::vector<TriggerEvent> PhysicsWorld::updateTriggers() {
  Impl& w = *impl_;
  // Refreshes the pair cache, and through the ghost callback the triggers' lists, for what has
  // moved since the last call.
  w.world.computeOverlappingPairs();
  std::set<Impl::Pair> now;
  for (auto& slot : w.slots) {
    Collider& t = *slot;
    if (!t.alive || !t.trigger || !t.inWorld) continue;
    auto* ghost = static_cast<btGhostObject*>(t.object.get());
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
      Collider* o = colliderOf(ghost->getOverlappingObject(i));
      // Triggers do not report one another, and the layer test uses the trigger's mask against the
      // other's layers, not the reverse.
      if (!o || o->trigger || !o->seenByTriggers || !o->inWorld || (o->layers & t.triggerMask) == 0)
        continue;
      if (w.overlapsNow(t, *o)) now.insert({t.id(), o->id()});
    }
  }

  // Starts with the exits queued by removal and disabling. Their pairs have already left overlaps,
  // so the comparison below cannot add them twice.
  std::vector<TriggerEvent> exits = std::move(w.pendingExits);
  w.pendingExits.clear();
  std::vector<TriggerEvent> enters;
  for (const auto& p : w.overlaps)
    if (!now.contains(p)) exits.push_back(w.makeEvent(TriggerEventKind::Exit, p));
  for (const auto& p : now)
    if (!w.overlaps.contains(p)) enters.push_back(w.makeEvent(TriggerEventKind::Enter, p));
  // Must follow both comparisons, which still need the previous set.
  w.overlaps = std::move(now);

  auto byIds = [](const TriggerEvent& a, const TriggerEvent& b) {
    return std::tie(a.trigger, a.other) < std::tie(b.trigger, b.other);
  };
  // Queued and fresh exits are mixed, so they are sorted by ids for a stable order. Enters come
  // from walking a std::set and are in order already. Exits precede enters, so a pair that ended
  // and began again reads in the right sequence.
  std::sort(exits.begin(), exits.end(), byIds);
  exits.insert(exits.end(), std::make_move_iterator(enters.begin()), std::make_move_iterator(enters.end()));
  return exits;
}

}  // namespace bt
