// GameObject, Component, routines, type registry and field helpers.
#include <algorithm>
#include <cstdio>

#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

// ---- Ref ----
bool detail::objectAlive(const GameObject* object) { return object && !object->destroyed(); }

// ---- GameObject ----
GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

// Child transforms hold a plain pointer to this object's transform, which is a member and dies
// with it, so each link is cleared before the body ends.
GameObject::~GameObject() {
  // Children are owned by the world; just drop the links.
  for (Transform* c : transform_.children_) c->parent_ = nullptr;
  transform_.detachFromParent();
}

Ref<GameObject> GameObject::ref() { return Ref<GameObject>(weak_from_this(), this, this); }

// Stores the object's own flag, then lets the world work out the effective state. An unregistered
// or destroyed object only keeps the flag.
void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (!registered_ || destroyed_) return;
  Transform* p = transform_.parent();
  // A root object has no parent to switch it off, so it is treated as if its parent were active.
  world_->refreshActive(*this, p ? p->gameObject().activeInHierarchy() : true);
}

// A move in the hierarchy can change the effective state although activeSelf_ stays the same, for
// example when an active object goes under an inactive parent.
void GameObject::onParentChanged() {
  if (!registered_ || destroyed_) return;
  Transform* p = transform_.parent();
  world_->refreshActive(*this, p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  // Counts real changes only, since setting the same tag again returns above.
  ++world_->tagVersion_;
}

// Takes ownership and gives the component its owner, serial and type before the world hears of it.
// The world is told that it joined before it is told that it is live.
Component& GameObject::attach(std::unique_ptr<Component> c) {
  c->gameObject_ = this;
  c->serial_ = world_->nextSerial_++;
  // Type information set beforehand by StagingAccess::attach is kept; otherwise it is looked up by
  // the dynamic type and may stay null for an unregistered type.
  if (!c->typeInfo_) {
    const Component& made = *c;
    c->typeInfo_ = world_->types().find(std::type_index(typeid(made)));
  }
  components_.push_back(std::move(c));
  // Taken from the list because `c` is empty after the move. The component itself stays at the
  // same address when the vector grows.
  Component& added = *components_.back();
  if (registered_) world_->componentJoined(*this, added);
  if (registered_ && activeInHierarchy_ && !destroyed_) world_->componentBecameLive(added);
  return added;
}

// Writes the flag alone, without the world refresh that GameObject::setActive does.
void detail::StagingAccess::setActiveSelf(GameObject& o, bool on) { o.activeSelf_ = on; }
void detail::StagingAccess::setSurvives(GameObject& o, bool on) { o.survives_ = on; }
Component& detail::StagingAccess::attach(GameObject& o, std::unique_ptr<Component> c, const TypeInfo* info) {
  // Must be set before attach, which looks the type up only when this is null.
  c->typeInfo_ = info;
  return o.attach(std::move(c));
}
void detail::StagingAccess::setEnabled(Component& c, bool on) { c.enabled_ = on; }

// ---- Component ----
std::weak_ptr<GameObject> Component::ownerHandle() const { return gameObject_->weak_from_this(); }
Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy() && !gameObject_->destroyed();
}

// On an object that is unregistered, destroyed or inactive only the flag changes. Otherwise the
// world is told at once, with enabled_ already holding the new value.
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  GameObject& o = *gameObject_;
  if (!o.registered_ || o.destroyed_ || !o.activeInHierarchy_) return;
  if (on) {
    o.world().componentBecameLive(*this);
  } else {
    o.world().componentWentDown(*this, false);
  }
}

std::string Component::typeName() const { return typeInfo_ ? typeInfo_->name : std::string(typeid(*this).name()); }

// The name is resolved at the time of the call, so an unknown one is reported here and nothing is
// scheduled.
void Component::Invoke(std::string_view op, float seconds) {
  const OperationInfo* info = typeInfo_ ? typeInfo_->operation(op) : nullptr;
  if (!info) {
    const std::string key = typeName() + "." + std::string(op);
    // insert() reports true only the first time, so a call repeated every frame logs one error per
    // type and operation.
    if (world().reportedUnknown_.insert(key).second) {
      log::error("delayed call of unknown operation '" + std::string(op) + "' on " + typeName() + " (object '" +
                 gameObject_->name() + "')");
    }
    return;
  }
  world().invoke(*this, *info, seconds);
}

bool Component::callOperation(std::string_view op) {
  const OperationInfo* info = typeInfo_ ? typeInfo_->operation(op) : nullptr;
  if (!info) {
    log::error("unknown operation '" + std::string(op) + "' on " + typeName());
    return false;
  }
  // The operation always receives an integer; the form without an argument passes 0.
  info->call(*this, 0);
  return true;
}

bool Component::callOperation(std::string_view op, int argument) {
  const OperationInfo* info = typeInfo_ ? typeInfo_->operation(op) : nullptr;
  if (!info) {
    log::error("unknown operation '" + std::string(op) + "' on " + typeName());
    return false;
  }
  info->call(*this, argument);
  return true;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  // release() hands over the coroutine frame, so from here each path must either destroy it or
  // give it to a RoutineState.
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!gameObject_->activeInHierarchy() || gameObject_->destroyed()) {
    log::warning("routine not started: object '" + gameObject_->name() + "' is not active");
    h.destroy();
    return {};
  }
  auto state = std::make_shared<detail::RoutineState>();
  state->handle = h;
  state->world = &world();
  state->owner = this;
  // The promise and the state now refer to each other. RoutineState::destroyFrame breaks that
  // cycle.
  h.promise().state = state;
  // Listed with its owner before the first resume, so the component already knows the routine
  // while it runs.
  routines_.push_back(state);
  world().resumeRoutine(state);
  return RoutineHandle(state);
}

void Component::StopAllCoroutines() { world().stopRoutines(*this); }

// ---- Routines ----
Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    // Rethrows the exception in flight only to learn its type. Both handlers swallow it, so a
    // failing routine ends with a log line and does not reach the code that resumed it.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::error("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  // Without this test a self-move would destroy the frame it is meant to keep.
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void detail::RoutineState::destroyFrame() {
  if (handle) {
    // The member is emptied first because destroying the frame may release the last reference to
    // this state; after that only the local handle is used.
    auto h = std::exchange(handle, {});
    h.destroy();  // drops the promise's reference to this state
  }
}

void detail::scheduleResume(const std::shared_ptr<RoutineState>& state, double seconds, bool nextFrameOnly) {
  World& w = *state->world;
  World::Scheduled s;
  s.due = w.time_.time + (nextFrameOnly ? 0.0 : seconds);
  // Even a zero wait resumes no earlier than the next frame. At time 10.0 in frame 100, a wait of
  // 0.5 gives due 10.5 and minFrame 101; with nextFrameOnly, due is 10.0 and `seconds` is ignored.
  s.minFrame = w.time_.frameCount + 1;
  s.kind = World::Scheduled::Kind::Resume;
  s.routine = state;
  state->waiting = true;
  w.schedule(std::move(s));
}

void RoutineHandle::stop() {
  auto s = state_.lock();
  // Does nothing when the state is gone, the routine has ended or it has no owner, so stopping
  // twice is harmless.
  if (!s || !s->alive || !s->owner) return;
  s->world->stopRoutine(s);
}

// ---- Type registry ----
const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}
std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, _] : byName_) out.push_back(n);
  return out;
}

// ---- Field helpers ----
FieldError detail::readColorString(const std::string& s, Color& out) {
  unsigned r = 0, g = 0, b = 0, a = 255;
  // The conditions do the parsing, hence the empty branches. Alpha stays 255 in the short form:
  // "#ff8000" gives 255, 128, 0, 255, or about 1.0, 0.5, 0.0, 1.0.
  if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3) {
  } else if (s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4) {
  } else {
    return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"";
  }
  out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  return std::nullopt;
}

Component* detail::findComponentOfType(GameObject& object, const std::type_info&, bool (*isA)(Component*)) {
  for (const auto& c : object.components()) {
    // The callback decides the match, and the first one in list order wins when several components
    // qualify.
    if (isA(c.get())) return c.get();
  }
  return nullptr;
}

FieldError FieldCodec<Ref<GameObject>>::read(const nlohmann::json& v, Ref<GameObject>& out, FieldReadContext& ctx) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("an object id", v);
  Ref<GameObject>* target = &out;
  // The callback keeps the address of `out`, so the field being filled must stay in place until
  // the reference is resolved.
  return ctx.deferReference(v.get<std::string>(), [target](GameObject* o, Component*) -> FieldError {
    *target = o->ref();
    return std::nullopt;
  });
}

FieldError FieldCodec<Ref<Transform>>::read(const nlohmann::json& v, Ref<Transform>& out, FieldReadContext& ctx) {
  if (v.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("an object id", v);
  Ref<Transform>* target = &out;
  // Uses the same object id as a GameObject reference, but stores that object's transform.
  return ctx.deferReference(v.get<std::string>(), [target](GameObject* o, Component*) -> FieldError {
    *target = o->transform().ref();
    return std::nullopt;
  });
}

// Fields absent from the JSON keep their values. Reading stops at the first error, and fields read
// before it stay written.
FieldError readRecord(const TypeInfo& info, void* record, const nlohmann::json& v, FieldReadContext& ctx) {
  if (!v.is_object()) return detail::typeError("a record object", v);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const FieldInfo* f = info.field(it.key());
    if (!f) return "unknown record field '" + it.key() + "'";
    // Each level puts its key in front, so an error in field "b" of record "a" reads "a: b: ...".
    if (auto e = f->read(record, it.value(), ctx)) return it.key() + ": " + *e;
  }
  return std::nullopt;
}

}  // namespace bt

#include "platform/core/Prefab.h"

namespace bt {
FieldError Prefab::fromScene(const nlohmann::json& v, Prefab& out, FieldReadContext& ctx) {
  if (v.is_null()) {
    out = {};
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("a prefab path", v);
  std::string why;
  auto bp = ctx.world().prefab(v.get<std::string>(), why);
  // Returns before `out` is touched, so a failed load leaves the earlier prefab in place.
  if (!bp) return "cannot load prefab '" + v.get<std::string>() + "': " + why;
  out.path = v.get<std::string>();
  out.blueprint = std::move(bp);
  return std::nullopt;
}
}  // namespace bt
