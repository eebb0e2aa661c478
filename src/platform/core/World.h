#pragma once
// The world: every live scene object, the game clock, delayed calls, routines
// and scene loading. This header is the engine's promise to the game.
//
// One frame (World::step):
//   1. frame-start systems (input is read here)
//   2. pending starts (creation order)
//   3. updates (creation order)
//   4. due delayed calls and resumed routines (by due time, then request order)
//   5. late updates (creation order; the follow camera)
//   6. post-late systems (trigger events are delivered here)
//   7. end-of-frame removals (onDestroy runs here; memory is freed here)
//   8. a requested scene change
//   then the caller renders.
//
// Time: deltaTime = min(real step, maxDeltaTime) * timeScale. Delayed calls and
// routine waits count this scaled game time, so they stand still at time scale
// 0. The clock is kept in double so that many small steps don't drift.
//
// Ownership: a delayed call belongs to its component and is dropped when the
// object is removed (or its scene unloaded); switching the object off does not
// drop it. A routine belongs to its component and stops for good when the
// object is switched off or removed.
//
// Scenes: loadScene(name) takes effect at the end of the frame. loadSceneAsync
// reads and parses on a worker thread; only the main thread touches objects. A
// bad file is rejected whole with one error naming file, object and field, and
// the current scene stays. Objects marked to survive are kept across changes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

struct Blueprint;
struct ParsedBlueprint;
class SceneLoader;

struct GameTime {
  float deltaTime = 0.0f;          // scaled, seconds
  float unscaledDeltaTime = 0.0f;  // real step (capped)
  float timeScale = 1.0f;
  float maxDeltaTime = 0.1f;
  double time = 0.0;               // game seconds since the world began
  double unscaledTime = 0.0;
  std::uint64_t frameCount = 0;
};

// Progress of an asynchronous scene load.
class AsyncLoad {
 public:
  float progress() const { return progress_; }  // 0..1
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return sceneName_; }
  const std::string& error() const { return error_; }

  // False holds a finished load back (its objects built, waiting) until it is set true again, so a loading
  // screen can stay up for as long as it must be read.
  bool allowSceneActivation = true;

 private:
  friend class World;
  std::string sceneName_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};

struct WorldSettings {
  std::filesystem::path assetDir;  // scenes/ and prefabs/ live here
  const TypeRegistry* types = nullptr;
};

class World {
 public:
  explicit World(WorldSettings settings);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const TypeRegistry& types() const { return *types_; }
  const std::filesystem::path& assetDir() const { return settings_.assetDir; }

  // ---- Frame ----
  void step(double realSeconds);
  GameTime& time() { return time_; }
  const GameTime& time() const { return time_; }
  float deltaTime() const { return time_.deltaTime; }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float s) { time_.timeScale = s < 0.0f ? 0.0f : s; }

  enum class Phase { FrameStart, PostUpdate, PostLate, EndOfFrame };
  // Engine services hook into the frame here (input, physics sync, triggers).
  int addSystem(Phase phase, std::function<void()> fn);
  void removeSystem(int id);

  // ---- Objects ----
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Removal: immediately (onDestroy now), at the end of the frame, or after game seconds.
  void destroyNow(GameObject& object);
  void destroy(GameObject& object);
  void destroy(GameObject& object, float delaySeconds);
  // Keeps the object's root across scene changes.
  void dontDestroyOnLoad(GameObject& object);

  // Live objects in creation order (includes inactive ones, excludes removed).
  std::vector<GameObject*> objects() const;
  // The live objects with this tag, switched on, in creation order. Cached:
  // the scan runs again only after objects came or went or a tag changed, so
  // per-frame lookups (map marks, hints, the bot) cost a map lookup.
  const std::vector<GameObject*>& objectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> rootObjects() const;
  // Bumped by any change of any transform, and of any tag: whoever mirrors
  // poses or tags (the collision world) skips its scan while neither moved.
  std::uint64_t poseVersion() const { return poseVersion_; }
  std::uint64_t tagVersion() const { return tagVersion_; }
  GameObject* findObject(std::string_view name) const;  // first active object with this name

  // First active, enabled instance in creation order, or null.
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

  // ---- Templates (prefab files, relative to the asset dir) ----
  // Null (with a logged error) when the file is missing or bad.
  std::shared_ptr<const Blueprint> prefab(const std::string& path);
  // The same without logging; the reason goes to `error`.
  std::shared_ptr<const Blueprint> prefab(const std::string& path, std::string& error);
  GameObject* instantiate(const Blueprint& prefab, const Vec3& position, const Quat& rotation,
                          Transform* parent = nullptr);
  GameObject* instantiate(const Blueprint& prefab, Transform* parent = nullptr);

  // ---- Scenes ----
  // Name -> file (relative to the asset dir). Several names may share a file.
  void registerScene(std::string name, std::string file);
  bool hasScene(std::string_view name) const;
  const std::string& currentScene() const { return currentScene_; }
  // Reads the scene table file (JSON object name -> file). False (logged) when bad.
  bool loadSceneTable(const std::string& file);
  // Requests a change at the end of this frame. False (logged) for an unknown name.
  bool loadScene(std::string_view name);
  // Loads now (outside a frame: start-up and tests). False when the file is bad.
  [[nodiscard]] bool loadSceneNow(std::string_view name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  // Loads a scene file given as text (tests); false when bad.
  [[nodiscard]] bool loadSceneFromText(const std::string& text, const std::string& fileLabel = "<text>");
  // Notified after a scene was switched in (its objects awake, starts pending).
  int onSceneLoaded(std::function<void(const std::string&)> fn);

  // ---- Services (physics, input, audio...) by type, set by the app ----
  template <class S>
  void setService(S* service) {
    services_[typeid(S)] = const_cast<std::remove_const_t<S>*>(service);
  }
  template <class S>
  S* service() const {
    auto it = services_.find(typeid(S));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second);
  }

  // ---- Delayed calls (used through Component::Invoke) ----
  void invoke(Component& target, const OperationInfo& op, float seconds);
  std::size_t pendingCallCount() const { return schedule_.size(); }

  // Stops one routine for good (RoutineHandle::stop).
  void stopRoutine(const std::shared_ptr<detail::RoutineState>& s);

  // Quit was requested by the game (Application.Quit).
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneLoader;
  friend void detail::scheduleResume(const std::shared_ptr<detail::RoutineState>&, double, bool);

  struct Scheduled {
    double due = 0.0;
    std::uint64_t minFrame = 0;
    std::uint64_t seq = 0;
    enum class Kind { Call, Resume, Destroy } kind = Kind::Call;
    Ref<Component> target;
    const OperationInfo* op = nullptr;
    std::shared_ptr<detail::RoutineState> routine;
    Ref<GameObject> object;
  };
  struct Later {
    bool operator()(const Scheduled& a, const Scheduled& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };

  void schedule(Scheduled s);
  void runDue();
  void runStarts();
  void runUpdates(bool late);
  void runSystems(Phase phase);
  void processRemovals();
  void finishDestroy(GameObject& object);
  void compactLists();
  void applyPendingScene();

  // Activation bookkeeping.
  void registerObjects(const std::vector<std::shared_ptr<GameObject>>& created);
  void refreshActive(GameObject& object, bool parentActive);
  void componentBecameLive(Component& c);
  void componentWentDown(Component& c, bool stopRoutines);
  void queueStart(Component& c);
  void stopRoutines(Component& c);
  void resumeRoutine(const std::shared_ptr<detail::RoutineState>& s);
  void unloadSceneObjects();
  void switchTo(std::string name, std::vector<std::shared_ptr<GameObject>> staged);
  bool switchToParsed(const ParsedBlueprint& parsed, std::string name);
  GameObject* instantiateAt(const Blueprint& prefab, Transform* parent, const Vec3* position, const Quat* rotation);
  std::optional<std::string> sceneFile(std::string_view name) const;

  WorldSettings settings_;
  const TypeRegistry* types_;
  GameTime time_;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<std::shared_ptr<GameObject>> graveyard_;  // removed this frame, freed at its end
  std::vector<GameObject*> removalQueue_;
  std::uint64_t nextSerial_ = 1;
  std::uint64_t nextSeq_ = 1;
  std::vector<Component*> startQueue_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  bool updateListDirty_ = false;
  bool lateListDirty_ = false;
  std::priority_queue<Scheduled, std::vector<Scheduled>, Later> schedule_;
  std::map<int, std::pair<Phase, std::function<void()>>> systems_;
  int nextSystemId_ = 1;
  std::map<std::string, std::string, std::less<>> sceneFiles_;
  std::string currentScene_;
  std::optional<std::string> pendingScene_;
  struct PendingAsync;

  std::vector<std::shared_ptr<PendingAsync>> asyncLoads_;
  std::map<int, std::function<void(const std::string&)>> sceneListeners_;
  int nextListenerId_ = 1;
  std::map<std::string, std::shared_ptr<const Blueprint>, std::less<>> prefabCache_;
  std::unordered_map<std::type_index, void*> services_;
  std::set<std::string> reportedUnknown_;
  bool quitRequested_ = false;

  // Per queried type, its components in creation order. Objects that come are
  // scanned when the list is next asked for, and those that go are pruned as
  // they go: a footprint spawned every few frames must not cost a dynamic cast
  // of every component of the level. Only a component joining an object
  // before the newest (which could land mid-list) starts the lists afresh.
  struct TypeList {
    std::uint64_t order = 0;  // orderVersion_ the list was started at
    std::size_t scanned = 0;  // how many of objects_ it has taken in
    void* (*cast)(Component*) = nullptr;
    std::vector<std::pair<Component*, void*>> items;  // the component, and it as the queried type
  };
  template <class T>
  const TypeList& typeList() const;
  mutable std::unordered_map<std::type_index, TypeList> typeLists_;
  std::uint64_t orderVersion_ = 1;
  void componentJoined(GameObject& o, Component& c);
  struct TagList {
    std::uint64_t order = 0, tags = 0;  // the versions `all` was started at
    std::size_t scanned = 0;
    std::vector<GameObject*> all;     // tagged and live, switched on or not
    std::vector<GameObject*> active;  // refilled per call from `all`
  };
  // Takes the objects about to be freed (those marked destroyed) out of the lists.
  void pruneLists();
  mutable std::map<std::string, TagList, std::less<>> tagLists_;
  std::uint64_t tagVersion_ = 1;  // bumped whenever a tag changes
  std::uint64_t poseVersion_ = 1;  // bumped whenever a transform changes
};

template <class T>
const World::TypeList& World::typeList() const {
  TypeList& list = typeLists_[std::type_index(typeid(T))];
  if (list.order != orderVersion_) {
    list.order = orderVersion_;
    list.scanned = 0;
    list.items.clear();
    list.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
  }
  for (; list.scanned < objects_.size(); ++list.scanned) {
    const auto& o = objects_[list.scanned];
    if (o->destroyed()) continue;
    for (const auto& c : o->components()) {
      if (auto* t = dynamic_cast<T*>(c.get())) list.items.emplace_back(c.get(), static_cast<void*>(t));
    }
  }
  return list;
}

template <class T>
T* World::findObjectOfType() const {
  for (const auto& [c, t] : typeList<T>().items) {
    const GameObject& o = c->gameObject();
    if (!o.destroyed() && o.activeInHierarchy() && c->enabled()) return static_cast<T*>(t);
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& [c, t] : typeList<T>().items) {
    const GameObject& o = c->gameObject();
    if (o.destroyed() || (!includeInactive && (!o.activeInHierarchy() || !c->enabled()))) continue;
    out.push_back(static_cast<T*>(t));
  }
  return out;
}

}  // namespace bt
