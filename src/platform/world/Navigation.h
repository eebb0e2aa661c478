#pragma once
// The navigation service of a world: bakes the scene's navigation mesh when a
// scene loads, steps the NavMeshAgent components and answers path queries
// (the test bot's findPath).
//
// The bake after a scene load waits for the scene's first frame to run its
// starts and updates (a level controller switches its level's content on and
// off in its start), and happens after them, before the agents' first step;
// a query or mesh() asked for earlier bakes at once.
//
// The bake takes every live, non-trigger collider whose `navigation` flag is
// set, except character controllers and colliders on objects with an agent.
// With a cache dir, a bake is stored under a key made from the geometry and
// the settings, and a later load of the same geometry reads it back instead
// of baking. A scene without such geometry has no mesh: agents then wait, and
// queries find nothing. Baking again (bake()) replaces the mesh; agents move
// over to the new one at their next step.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace bt {

class NavMeshAgent;

struct NavigationSettings {
  NavMeshSettings mesh;
  std::filesystem::path cacheDir;  // empty: no cache
  bool bakeOnSceneLoad = true;
};

class Navigation {
 public:
  Navigation(World& world, NavigationSettings settings);
  ~Navigation();
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  // Bakes (or loads from the cache) the mesh of the live static colliders now.
  // False when there is no walkable geometry (the mesh is then gone).
  bool bake();
  [[nodiscard]] NavGeometry collectGeometry() const;

  [[nodiscard]] const NavMesh* mesh() {
    settle();
    return mesh_.get();
  }
  // Bumped whenever the mesh is replaced.
  [[nodiscard]] std::uint64_t meshGeneration() {
    settle();
    return generation_;
  }
  // True when the last bake came from the cache.
  [[nodiscard]] bool lastBakeFromCache() {
    settle();
    return fromCache_;
  }
  // Runs a bake that a scene load asked for, if it hasn't run yet.
  void settle() {
    if (bakePending_) bake();
  }

  // Corners of the shortest path, first = snapped start, last = snapped end;
  // empty when either point is off the mesh or they aren't connected.
  [[nodiscard]] std::vector<Vec3> findPath(const Vec3& from, const Vec3& to);
  [[nodiscard]] std::optional<Vec3> nearestPoint(const Vec3& point);
  [[nodiscard]] bool isReachable(const Vec3& from, const Vec3& to);

  // Moves every live agent by dt (the frame does this after updates).
  void stepAgents(float dt);

  // The crowd on the current mesh (made on first use, with room for every
  // character capsule of the world then; it grows when more come; null without a mesh).
  // A new bake replaces it: a handle taken before crowdGeneration() changed
  // names nothing. The frame steps it after updates, with the agents.
  [[nodiscard]] NavCrowd* crowd();
  [[nodiscard]] std::uint64_t crowdGeneration() {
    settle();
    return generation_;
  }

  NavigationSettings& settings() { return settings_; }

 private:
  friend class NavMeshAgent;
  void enroll(NavMeshAgent& a);
  void withdraw(NavMeshAgent& a);

  World* world_;
  NavigationSettings settings_;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;  // after mesh_: it goes first
  std::uint64_t generation_ = 0;
  bool fromCache_ = false;
  bool bakePending_ = false;
  std::vector<NavMeshAgent*> agents_;
  int listener_ = 0;
  int system_ = 0;
};

}  // namespace bt
