/*
 * Drives the game frame and owns the scene objects from creation to release. During step() the
 * clock moves first, then starts, updates, due calls and removals run in a fixed order, with scene
 * changes last so that no pass has its objects swapped midway. New objects, whether single, from a
 * prefab or from a scene, pass through registerObjects, where refreshActive wakes them and queues
 * their starts. Removal has two stages: finishDestroy runs the callbacks and marks the object,
 * then compactLists takes it out of the raw-pointer lists before letting it go. The cached type
 * and tag lists rely on objects_ growing at its end and keeping its order.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <future>
#include <thread>

#include "platform/core/SceneLoader.h"
#include "platform/log/Log.h"

namespace bt {

// One asynchronous load on its way through applyPendingScene: first `parsed` is awaited, then
// `blueprint` is built into `staged`, then `staged` is switched in. The staged objects are not in
// objects_ yet, so they are neither awake nor found by searches.
struct World::PendingAsync {
  std::shared_ptr<AsyncLoad> handle;
  std::string file;
  // Valid until get() takes the result; parseDone then keeps later frames from asking it again.
  std::future<ParsedBlueprint> parsed;
  bool parseDone = false;
  std::shared_ptr<const Blueprint> blueprint;
  std::vector<std::shared_ptr<GameObject>> staged;
  bool stagedReady = false;
  int framesWaited = 0;
};

// types_ is set from settings_, not from the parameter that was just moved from, so settings_ must
// stay declared before types_ in the class. A null registry is replaced by a static empty one,
// which gives types() something to refer to.
World::World(WorldSettings settings) : settings_(std::move(settings)), types_(settings_.types) {
  static const TypeRegistry empty;
  if (!types_) types_ = &empty;
}

World::~World() {
  for (auto& a : asyncLoads_) {
    // Once get() has taken the result the future is no longer valid, and waiting on it would be
    // undefined.
    if (a->parsed.valid()) a->parsed.wait();
  }
  // Everything goes, survivors too; destroy callbacks still run.
  for (auto& o : objects_) {
    // Starting at the roots is enough, as finishDestroy goes down to the children. These lose
    // their parent on the way and so look like roots later in this loop, but their destroyed_ flag
    // makes the second call return at once.
    if (!o->transform().parent()) finishDestroy(*o);
  }
  objects_.clear();
  graveyard_.clear();
}

// ---------------------------------------------------------------- frame

void World::step(double realSeconds) {
  // A negative step counts as zero, so the clock can't run backwards.
  if (realSeconds < 0.0) realSeconds = 0.0;
  // With maxDeltaTime 0.1 and timeScale 0.5, a real step of 0.25 s is capped to 0.1: unscaledTime
  // gains 0.1, while deltaTime is 0.05 and time gains 0.05. A long stall therefore slows the game
  // down instead of making it jump.
  const double capped = std::min(realSeconds, double(time_.maxDeltaTime));
  time_.frameCount++;
  time_.unscaledDeltaTime = float(capped);
  time_.unscaledTime += capped;
  const double scaled = capped * double(time_.timeScale);
  time_.deltaTime = float(scaled);
  time_.time += scaled;

  runSystems(Phase::FrameStart);
  runStarts();
  runUpdates(false);
  runSystems(Phase::PostUpdate);
  runDue();
  runUpdates(true);
  runSystems(Phase::PostLate);
  processRemovals();
  runSystems(Phase::EndOfFrame);
  applyPendingScene();
}

// Ids only grow and systems_ is ordered by id, so the systems of one phase run in the order they
// were added.
int World::addSystem(Phase phase, std::function<void()> fn) {
  const int id = nextSystemId_++;
  systems_[id] = {phase, std::move(fn)};
  return id;
}

void World::removeSystem(int id) { systems_.erase(id); }

void World::runSystems(Phase phase) {
  for (auto& [id, entry] : systems_) {
    if (entry.first == phase) entry.second();
  }
}

namespace {
// A failing component is reported and the frame goes on, as a player would expect.
template <class F>
void guarded(Component& c, const char* what, F&& f) {
  // Only exceptions derived from std::exception stop here; others go on up through step().
  try {
    f();
  } catch (const std::exception& e) {
    log::error(c.typeName() + "." + what + " on '" + c.gameObject().name() + "' failed: " + e.what());
  }
}
}  // namespace

// Moves queued components to started and enters them in the update lists, so that a component's
// first update comes after its start. The loop goes by index because a start may append to the
// queue and move its storage.
void World::runStarts() {
  // Starts requested during this pass (objects made in a start) run in it too.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared before the check below: a component that is switched off now is skipped, and can be
    // queued again when it next goes live.
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a start that throws is not tried again. The component still joins
    // the update lists.
    c->started_ = true;
    guarded(*c, "start", [c] { c->start(); });
    if (!c->noUpdate_ && !c->inUpdateList_) {
      c->inUpdateList_ = true;
      updateList_.push_back(c);
      updateListDirty_ = true;
    }
    if (!c->noLateUpdate_ && !c->inLateList_) {
      c->inLateList_ = true;
      lateList_.push_back(c);
      lateListDirty_ = true;
    }
  }
  startQueue_.clear();
}

// Runs one of the two update lists. A component whose noUpdate_ or noLateUpdate_ flag is set after
// its call leaves the list, so it costs nothing in later frames.
void World::runUpdates(bool late) {
  auto& list = late ? lateList_ : updateList_;
  bool& dirty = late ? lateListDirty_ : updateListDirty_;
  if (dirty) {
    // The nulls must go before the sort, as its comparison reads serial_ through each pointer.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    std::sort(list.begin(), list.end(), [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    dirty = false;
  }
  // Entries are only appended in the start pass, so the size is fixed here.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->isActiveAndEnabled()) continue;
    if (late) {
      guarded(*c, "lateUpdate", [c] { c->lateUpdate(); });
      if (c->noLateUpdate_) {
        c->inLateList_ = false;
        // The slot is emptied rather than erased, which keeps the indexes of this pass right. The
        // dirty flag has the gap closed later.
        list[i] = nullptr;
        dirty = true;
      }
    } else {
      guarded(*c, "update", [c] { c->update(); });
      if (c->noUpdate_) {
        c->inUpdateList_ = false;
        list[i] = nullptr;
        dirty = true;
      }
    }
  }
}

void World::schedule(Scheduled s) {
  // The sequence number puts calls with the same due time in order of request, and lets runDue
  // tell entries made during its own pass from older ones.
  s.seq = nextSeq_++;
  schedule_.push(std::move(s));
}

// A negative delay counts as zero. A zero delay asked for in an update still runs in this frame's
// runDue; asked for inside runDue, it waits for the next frame. Only the address of `op` is kept,
// so the operation must outlive the call.
void World::invoke(Component& target, const OperationInfo& op, float seconds) {
  Scheduled s;
  s.due = time_.time + double(std::max(0.0f, seconds));
  s.kind = Scheduled::Kind::Call;
  s.target = target.ref<Component>();
  s.op = &op;
  schedule(std::move(s));
}

void World::runDue() {
  // Only what was due before this pass began runs now; the rest waits a frame.
  const std::uint64_t seqLimit = nextSeq_;
  // Entries that must wait are parked here until the loop ends. Pushed straight back, they would
  // still be due and the loop would pop them again without end.
  std::vector<Scheduled> later;
  // A small tolerance: thirty steps of 1/60 s must reach a call due at 0.5 s.
  const double now = time_.time + 1e-7;
  while (!schedule_.empty() && schedule_.top().due <= now) {
    Scheduled s = schedule_.top();
    schedule_.pop();
    // If nextSeq_ was 8 when the pass began, entries 1 to 7 may run and an entry numbered 8, made
    // by one of them, waits. minFrame holds an entry back until that frame, even when its time has
    // come.
    if (s.seq >= seqLimit || s.minFrame > time_.frameCount) {
      later.push_back(std::move(s));
      continue;
    }
    switch (s.kind) {
      case Scheduled::Kind::Call:
        // The entry is already off the queue, so a call whose target is gone is simply dropped.
        if (Component* c = s.target.get()) {
          try {
            // Operations without a parameter ignore the 0; those taking an int receive it.
            s.op->call(*c, 0);
          } catch (const std::exception& e) {
            log::error("delayed call '" + s.op->name + "' failed: " + e.what());
          }
        }
        break;
      case Scheduled::Kind::Resume:
        resumeRoutine(s.routine);
        break;
      case Scheduled::Kind::Destroy:
        // This only queues the object. Its callbacks run in processRemovals, later in the same
        // frame.
        if (GameObject* o = s.object.get()) destroy(*o);
        break;
    }
  }
  for (auto& s : later) schedule_.push(std::move(s));
}

// ---------------------------------------------------------------- routines

void World::resumeRoutine(const std::shared_ptr<detail::RoutineState>& s) {
  // A routine stopped while its resume was still scheduled is no longer alive, and its entry ends
  // here.
  if (!s || !s->alive || !s->handle) return;
  s->waiting = false;
  // While this is set, a stop only clears `alive`. Destroying a coroutine frame that is still
  // executing would be undefined, so the frame is destroyed below, after control has come back.
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (!s->alive || s->handle.done()) {
    s->alive = false;
    // The list entry is removed only after the frame is gone; a stop from inside the routine may
    // have removed it already, and the erase then finds nothing.
    Component* owner = s->owner;
    s->destroyFrame();
    if (owner) {
      auto& rs = owner->routines_;
      rs.erase(std::remove(rs.begin(), rs.end(), s), rs.end());
    }
  }
}

void World::stopRoutine(const std::shared_ptr<detail::RoutineState>& s) {
  if (!s->alive) return;
  s->alive = false;
  if (!s->running) s->destroyFrame();  // a running one is destroyed when it suspends
  if (Component* owner = s->owner) {
    auto& rs = owner->routines_;
    rs.erase(std::remove(rs.begin(), rs.end(), s), rs.end());
  }
}

void World::stopRoutines(Component& c) {
  // The list is moved out first, because destroying a frame runs the destructors of its locals,
  // and these could reach the component's list during the loop.
  auto routines = std::move(c.routines_);
  c.routines_.clear();
  for (auto& s : routines) {
    if (!s->alive) continue;
    s->alive = false;
    if (!s->running) s->destroyFrame();
  }
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, Transform* parent) {
  // The parent is set before registration, since registerObjects reads it to decide whether the
  // new object is active. The world keeps ownership; the caller gets a plain reference.
  auto o = std::make_shared<GameObject>(*this, std::move(name));
  o->serial_ = nextSerial_++;
  if (parent) o->transform().setParent(parent, false);
  registerObjects({o});
  return *o;
}

// Takes in a set of finished objects. All of them join objects_ before the first is activated, so
// an awake can already find the others of its set.
void World::registerObjects(const std::vector<std::shared_ptr<GameObject>>& created) {
  for (const auto& o : created) {
    o->registered_ = true;
    objects_.push_back(o);
  }
  // Activate from each top of the new set, in creation order.
  for (const auto& o : created) {
    Transform* p = o->transform().parent();
    // Only objects whose parent is outside the set are activated here; refreshActive reaches the
    // rest. For A, its child B, and C under an older object, the calls are made for A and C, and B
    // wakes through A.
    const bool topOfSet = !p || !std::any_of(created.begin(), created.end(),
                                             [p](const auto& x) { return &x->transform() == p; });
    if (!topOfSet) continue;
    const bool parentActive = p ? p->gameObject().activeInHierarchy() : true;
    // Starting from false makes refreshActive see a change, and so run the callbacks, if the
    // object turns out active.
    o->activeInHierarchy_ = false;
    refreshActive(*o, parentActive);
  }
}

// Brings an object and its subtree in line with the parent's state. An object is active when its
// parent is, its own switch is on and it isn't destroyed, so a child switched off by itself stays
// off when its parent comes on.
void World::refreshActive(GameObject& o, bool parentActive) {
  const bool now = parentActive && o.activeSelf_ && !o.destroyed_;
  if (now == o.activeInHierarchy_) {
    return;  // children already agree with this object
  }
  o.activeInHierarchy_ = now;
  if (now) {
    // Copies: a callback may add components or children.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (!o.activeInHierarchy_) break;  // switched off again by a callback
      // awake runs once in a component's life, the first time its object is active, even if the
      // component is disabled. onEnable needs the component enabled as well.
      if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
      }
      if (c.enabled_ && o.activeInHierarchy_ && !c.inEnabledState_) componentBecameLive(c);
    }
  } else {
    for (std::size_t i = 0; i < o.components_.size(); ++i) componentWentDown(*o.components_[i], true);
  }
  const auto children = o.transform_.children();
  // The children get the object's present state, not `now`, because a callback above may have
  // switched it off again.
  for (Transform* child : children) refreshActive(child->gameObject(), o.activeInHierarchy_);
}

void World::componentBecameLive(Component& c) {
  if (!c.awoken_) {
    c.awoken_ = true;
    c.awake();
    // awake may have disabled the component or switched its object off; then neither onEnable nor
    // a start follows.
    if (!c.isActiveAndEnabled()) return;
  }
  if (c.inEnabledState_) return;
  c.inEnabledState_ = true;
  c.onEnable();
  queueStart(c);
}

void World::componentWentDown(Component& c, bool objectSwitchedOff) {
  // onDisable runs only to match an earlier onEnable. The flag is cleared first, so a callback
  // that leads back here doesn't run it twice.
  if (c.inEnabledState_) {
    c.inEnabledState_ = false;
    c.onDisable();
  }
  // Disabling just the component leaves its routines running.
  if (objectSwitchedOff) stopRoutines(c);
}

void World::queueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

// The object stays active for the rest of the frame, and repeated requests are ignored.
void World::destroy(GameObject& object) {
  if (object.destroyed_ || object.removalQueued_) return;
  object.removalQueued_ = true;
  removalQueue_.push_back(&object);
}

void World::destroy(GameObject& object, float delaySeconds) {
  // No delay still means the end of the frame, not at once.
  if (delaySeconds <= 0.0f) {
    destroy(object);
    return;
  }
  Scheduled s;
  s.due = time_.time + double(delaySeconds);
  s.kind = Scheduled::Kind::Destroy;
  s.object = object.ref();
  schedule(std::move(s));
}

// The callbacks run before this returns, but the object stays in objects_ until compactLists, so
// raw pointers in the update lists still hold until then.
void World::destroyNow(GameObject& object) {
  if (object.destroyed_) return;
  finishDestroy(object);
}

// Runs onDisable, then onDestroy, for each component, and then does the same for the children.
// Setting destroyed_ first ends any call that comes back to the same object from a callback.
void World::finishDestroy(GameObject& o) {
  if (o.destroyed_) return;
  // Kept because the flag is cleared before the callbacks, and only an object that was active has
  // components to switch off.
  const bool wasActive = o.activeInHierarchy_;
  o.destroyed_ = true;
  o.activeInHierarchy_ = false;
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (wasActive) componentWentDown(c, true);
    // Also covers an object that was already inactive, and routines begun in onDisable.
    stopRoutines(c);
    if (c.awoken_) c.onDestroy();
  }
  // A copy, since each child detaches itself from this list as it goes.
  const auto children = o.transform_.children();
  for (Transform* child : children) finishDestroy(child->gameObject());
  // Freed at the end of the frame; a parent keeps no link to it from now on.
  o.transform_.detachFromParent();
}

// The mark goes on the root because unloadSceneObjects tests only roots; the whole tree is kept
// with it.
void World::dontDestroyOnLoad(GameObject& object) { object.transform().root()->gameObject().survives_ = true; }

void World::processRemovals() {
  // An onDestroy may ask for further removals, so this repeats until none are left. They all go in
  // the same frame.
  while (!removalQueue_.empty()) {
    auto queue = std::move(removalQueue_);
    removalQueue_.clear();
    for (GameObject* o : queue) finishDestroy(*o);
  }
  compactLists();
}

void World::componentJoined(GameObject& o, Component& c) {
  // A component added to an older object could belong in the middle of a list, so the version
  // moves on and each cached list is rebuilt when next asked for.
  if (objects_.empty() || objects_.back().get() != &o) {
    ++orderVersion_;
    return;
  }
  // The newest object: its components end every list that has taken it in.
  for (auto& [type, list] : typeLists_) {
    // A list that hasn't scanned the newest object yet is left alone. Its next scan will meet the
    // component, and adding it now would list it twice.
    if (list.order != orderVersion_ || list.scanned < objects_.size()) continue;
    if (void* t = list.cast(&c)) list.items.emplace_back(&c, t);
  }
}

void World::pruneLists() {
  // How many objects before each place are going: a list that has taken in
  // the first n objects has taken in n - gone[n] of those that stay.
  std::vector<std::uint32_t> gone(objects_.size() + 1, 0);
  for (std::size_t i = 0; i < objects_.size(); ++i) gone[i + 1] = gone[i] + (objects_[i]->destroyed_ ? 1u : 0u);
  for (auto& [type, list] : typeLists_) {
    // A list of an older version is cleared at its next query anyway.
    if (list.order != orderVersion_) continue;
    std::erase_if(list.items, [](const auto& item) { return item.first->gameObject_->destroyed_; });
    list.scanned -= gone[list.scanned];
  }
  for (auto& [tag, list] : tagLists_) {
    if (list.order != orderVersion_ || list.tags != tagVersion_) continue;
    std::erase_if(list.all, [](const GameObject* o) { return o->destroyed_; });
    list.scanned -= gone[list.scanned];
  }
}

// Drops each raw pointer to a destroyed object before the object itself is let go. The order
// matters, as the tests read destroyed_ through those pointers.
void World::compactLists() {
  auto dead = [](const Component* c) { return c && c->gameObject_->destroyed_; };
  for (auto& c : updateList_) {
    if (dead(c)) c = nullptr, updateListDirty_ = true;
  }
  for (auto& c : lateList_) {
    if (dead(c)) c = nullptr, lateListDirty_ = true;
  }
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead), startQueue_.end());
  const bool anyGone = std::any_of(objects_.begin(), objects_.end(), [](const auto& o) { return o->destroyed_; });
  if (anyGone) pruneLists();
  // Stable, because searches promise creation order and the cached lists count their progress by
  // position.
  auto it = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed_; });
  graveyard_.insert(graveyard_.end(), std::make_move_iterator(it), std::make_move_iterator(objects_.end()));
  objects_.erase(it, objects_.end());
  if (updateListDirty_) {
    // No sort is needed: taking out nulls keeps the order, and components added by the start pass
    // were sorted by the update passes of that frame.
    updateList_.erase(std::remove(updateList_.begin(), updateList_.end(), nullptr), updateList_.end());
    updateListDirty_ = false;
  }
  if (lateListDirty_) {
    lateList_.erase(std::remove(lateList_.begin(), lateList_.end(), nullptr), lateList_.end());
    lateListDirty_ = false;
  }
  graveyard_.clear();
}

std::vector<GameObject*> World::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_) {
    if (!o->destroyed_) out.push_back(o.get());
  }
  return out;
}

std::vector<GameObject*> World::rootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
  }
  return out;
}

// Walks the objects in order, so the first of several with the same name wins.
GameObject* World::findObject(std::string_view name) const {
  for (const auto& o : objects_) {
    if (!o->destroyed_ && o->activeInHierarchy_ && o->name() == name) return o.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------- templates

std::shared_ptr<const Blueprint> World::prefab(const std::string& path, std::string& error) {
  // A file is read once and then shared from the cache. Failures aren't cached, so a bad or absent
  // file is tried again at the next request.
  if (auto it = prefabCache_.find(path); it != prefabCache_.end()) return it->second;
  ParsedBlueprint p = readBlueprintFile(settings_.assetDir / path, path);
  if (!p.blueprint) {
    error = p.error;
    return nullptr;
  }
  prefabCache_[path] = p.blueprint;
  return p.blueprint;
}

std::shared_ptr<const Blueprint> World::prefab(const std::string& path) {
  std::string error;
  auto bp = prefab(path, error);
  if (!bp) log::error(error);
  return bp;
}

// Builds the objects first and registers them only if that worked, so a bad prefab leaves nothing
// behind. The pose is applied only when both pointers are given; otherwise the prefab's own
// stands.
GameObject* World::instantiateAt(const Blueprint& prefab, Transform* parent, const Vec3* position,
                                 const Quat* rotation) {
  StagedObjects staged = stagePrefab(*this, prefab, nullptr);
  if (!staged.ok()) {
    log::error(staged.error);
    return nullptr;
  }
  GameObject* root = staged.root;
  if (parent) root->transform().setParent(parent, false);
  // The pose is set before the object wakes, as its awake may read it.
  if (position && rotation) root->transform().setPositionAndRotation(*position, *rotation);
  registerObjects(staged.objects);
  return root;
}

GameObject* World::instantiate(const Blueprint& prefab, Transform* parent) {
  return instantiateAt(prefab, parent, nullptr, nullptr);
}

GameObject* World::instantiate(const Blueprint& prefab, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  return instantiateAt(prefab, parent, &position, &rotation);
}

// ---------------------------------------------------------------- scenes

void World::registerScene(std::string name, std::string file) { sceneFiles_[std::move(name)] = std::move(file); }

bool World::hasScene(std::string_view name) const { return sceneFiles_.find(name) != sceneFiles_.end(); }

std::optional<std::string> World::sceneFile(std::string_view name) const {
  auto it = sceneFiles_.find(name);
  if (it == sceneFiles_.end()) return std::nullopt;
  return it->second;
}

bool World::loadSceneTable(const std::string& file) {
  ParsedBlueprint p = readBlueprintFile(settings_.assetDir / file, file);
  if (!p.blueprint) {
    log::error(p.error);
    return false;
  }
  // All entries are checked before any is registered, so a bad table changes nothing.
  for (auto it = p.blueprint->root.begin(); it != p.blueprint->root.end(); ++it) {
    if (!it.value().is_string()) {
      log::error(file + ": scene '" + it.key() + "': expected a file name");
      return false;
    }
  }
  for (auto it = p.blueprint->root.begin(); it != p.blueprint->root.end(); ++it) {
    registerScene(it.key(), it.value().get<std::string>());
  }
  return true;
}

bool World::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    log::error("unknown scene '" + std::string(name) + "'");
    return false;
  }
  // Only the name is noted. A second request in the same frame replaces the first, and a bad file
  // shows up only in applyPendingScene.
  pendingScene_ = std::string(name);
  return true;
}

bool World::switchToParsed(const ParsedBlueprint& parsed, std::string name) {
  if (!parsed.blueprint) {
    log::error(parsed.error);
    return false;
  }
  // The new scene is built in full before switchTo removes the old one, which is why a failure can
  // leave the current scene in place.
  StagedObjects staged = stageScene(*this, *parsed.blueprint);
  if (!staged.ok()) {
    log::error(staged.error);
    return false;
  }
  switchTo(std::move(name), std::move(staged.objects));
  return true;
}

bool World::loadSceneFromText(const std::string& text, const std::string& fileLabel) {
  return switchToParsed(parseBlueprint(text, fileLabel), fileLabel);
}

bool World::loadSceneNow(std::string_view name) {
  auto file = sceneFile(name);
  if (!file) {
    log::error("unknown scene '" + std::string(name) + "'");
    return false;
  }
  return switchToParsed(readBlueprintFile(settings_.assetDir / *file, *file), std::string(name));
}

// The result is a reference to a list that the next call with the same tag refills, so copy it to
// keep it longer. If 50 objects were scanned and 3 have come since, only those 3 are looked at for
// the tag.
const std::vector<GameObject*>& World::objectsWithTag(std::string_view tag) const {
  auto it = tagLists_.find(tag);
  if (it == tagLists_.end()) it = tagLists_.emplace(std::string(tag), TagList{}).first;
  TagList& list = it->second;
  if (list.order != orderVersion_ || list.tags != tagVersion_) {
    list.order = orderVersion_;
    list.tags = tagVersion_;
    list.scanned = 0;
    list.all.clear();
  }
  for (; list.scanned < objects_.size(); ++list.scanned) {
    const auto& o = objects_[list.scanned];
    if (!o->destroyed() && o->compareTag(tag)) list.all.push_back(o.get());
  }
  // Switching on and off is too frequent to version; the filter is cheap.
  list.active.clear();
  for (GameObject* o : list.all) {
    if (!o->destroyed() && o->activeInHierarchy()) list.active.push_back(o);
  }
  return list.active;
}

// The handle is never null: an unknown name gives one already marked as failed.
std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
  auto handle = std::make_shared<AsyncLoad>();
  handle->sceneName_ = std::string(name);
  auto file = sceneFile(name);
  if (!file) {
    log::error("unknown scene '" + std::string(name) + "'");
    handle->failed_ = true;
    handle->error_ = "unknown scene";
    return handle;
  }
  auto pending = std::make_shared<PendingAsync>();
  pending->handle = handle;
  pending->file = *file;
  const std::filesystem::path path = settings_.assetDir / *file;
  const std::string label = *file;
  // Only reading and parsing happen off the main thread; objects are built on it.
#ifdef __EMSCRIPTEN__
  // The page has one thread: the file is read when the load is built, a frame later.
  constexpr auto policy = std::launch::deferred;
#else
  constexpr auto policy = std::launch::async;
#endif
  // Path and label are captured by value, so the worker touches nothing of the world.
  pending->parsed = std::async(policy, [path, label] { return readBlueprintFile(path, label); });
  asyncLoads_.push_back(pending);
  return handle;
}

int World::onSceneLoaded(std::function<void(const std::string&)> fn) {
  const int id = nextListenerId_++;
  sceneListeners_[id] = std::move(fn);
  return id;
}

void World::applyPendingScene() {
  if (pendingScene_) {
    const std::string name = *pendingScene_;
    // Cleared before loading, so a scene requested by an awake or a listener during the load is
    // kept for the next frame.
    pendingScene_.reset();
    if (!loadSceneNow(name)) log::error("scene '" + name + "' was not loaded; the current scene stays");
  }
  // Asynchronous loads: parsed -> (next frame) built, done -> (next frame) switched in.
  for (std::size_t i = 0; i < asyncLoads_.size();) {
    // This copy keeps the load alive after it is erased from the list below.
    auto a = asyncLoads_[i];
    AsyncLoad& h = *a->handle;
    if (a->stagedReady) {
      if (!h.allowSceneActivation) {
        ++i;
        continue;
      }
      // Erased before the switch, whose callbacks may add new loads and move the list's storage.
      asyncLoads_.erase(asyncLoads_.begin() + std::ptrdiff_t(i));
      switchTo(h.sceneName_, std::move(a->staged));
      continue;
    }
    if (!a->parseDone) {
      // The frame after the request waits for the worker if it is still reading,
      // so a load takes the same number of frames on every run.
      if (a->framesWaited++ >= 1 || a->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        ParsedBlueprint p = a->parsed.get();
        a->parseDone = true;
        if (!p.blueprint) {
          // done_ stays false on failure, so whoever waits on the handle must look at failed()
          // too.
          h.failed_ = true;
          h.error_ = p.error;
          log::error(p.error);
          asyncLoads_.erase(asyncLoads_.begin() + std::ptrdiff_t(i));
          continue;
        }
        a->blueprint = p.blueprint;
        h.progress_ = 0.9f;
      }
      ++i;
      continue;
    }
    StagedObjects staged = stageScene(*this, *a->blueprint);
    if (!staged.ok()) {
      h.failed_ = true;
      h.error_ = staged.error;
      log::error(staged.error);
      asyncLoads_.erase(asyncLoads_.begin() + std::ptrdiff_t(i));
      continue;
    }
    a->staged = std::move(staged.objects);
    a->stagedReady = true;
    h.progress_ = 1.0f;
    // Done means built, not switched in: the switch comes a frame later at the earliest, and waits
    // while allowSceneActivation is false.
    h.done_ = true;
    ++i;
  }
}

void World::unloadSceneObjects() {
  for (const auto& o : objects_) {
    // Children need no test of their own, as they go with their root or stay with it.
    if (!o->destroyed_ && !o->transform().parent() && !o->survives_) finishDestroy(*o);
  }
  compactLists();
}

// The old scene's onDestroy calls still see the old name, while the new objects' awake calls see
// the new one. Listeners come last and find those objects registered.
void World::switchTo(std::string name, std::vector<std::shared_ptr<GameObject>> staged) {
  unloadSceneObjects();
  currentScene_ = std::move(name);
  registerObjects(staged);
  // A copy, so a listener may add another one; that one is first told of the next scene.
  auto listeners = sceneListeners_;
  for (auto& [id, fn] : listeners) fn(currentScene_);
}

}  // namespace bt
