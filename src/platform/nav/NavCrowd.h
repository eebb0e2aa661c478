#pragma once
// Agents that walk a NavMesh together (DetourCrowd): each follows its own path
// corridor to its target, and the crowd keeps them apart and steers them round
// each other. Pure logic, stepped by its owner with update(dt).
//
// An agent is named by a handle; a handle whose agent was removed (or that
// never named one) reads as absent everywhere. Positions are on the mesh; the
// caller decides what its object does with them (a creature keeps its own
// height and lets its capsule settle on the ground).
//
// The mesh must outlive the crowd; use both from the same thread.

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/nav/NavMesh.h"

namespace bt {

struct NavCrowdSettings {
  // Room made at first; a full crowd doubles it when one more agent comes.
  int maxAgents = 64;
  float maxAgentRadius = 1.0f;  // the largest radius an agent may have
};

struct NavCrowdAgentSettings {
  float radius = 0.4f;
  float height = 1.0f;
  float speed = 3.5f;          // m/s at most
  float acceleration = 40.0f;  // m/s^2: high, so an agent is at its speed within a few frames
  float separationWeight = 2.0f;
};

// Half size of the box searched for a target the mesh's own extents miss.
inline constexpr glm::vec3 kWideTargetSearch{10.0f, 20.0f, 10.0f};

struct NavCrowdHandle {
  int index = -1;
  std::uint32_t serial = 0;
  [[nodiscard]] bool isSet() const { return index >= 0; }
};

class NavCrowd {
 public:
  explicit NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings = {});
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Places an agent at the nearest point of the mesh within the mesh's query
  // extents; an unset handle when the point is off the mesh. A full crowd
  // grows first (every agent keeps its handle, place, speed and target).
  [[nodiscard]] NavCrowdHandle add(glm::vec3 position, const NavCrowdAgentSettings& settings);
  void remove(NavCrowdHandle agent);
  [[nodiscard]] bool contains(NavCrowdHandle agent) const;

  // Walks to the point of the mesh nearest `target`: within the mesh's query
  // extents, else within kWideTargetSearch (a prey up a rock, over water: the
  // agent goes as near as its part of the mesh reaches). False when even that
  // finds no mesh: the agent keeps to what it was doing (the last target it
  // could reach, or standing).
  bool setTarget(NavCrowdHandle agent, glm::vec3 target);
  // Stands still (the crowd may still nudge it out of another agent's way).
  void stop(NavCrowdHandle agent);
  void setSpeed(NavCrowdHandle agent, float metresPerSecond);

  // Moves every agent by dt.
  void update(float dt);

  [[nodiscard]] std::optional<glm::vec3> position(NavCrowdHandle agent) const;
  [[nodiscard]] glm::vec3 velocity(NavCrowdHandle agent) const;
  // The most agents the crowd holds now (it grows when full).
  [[nodiscard]] int capacity() const;
  [[nodiscard]] int agentCount() const;
  [[nodiscard]] float maxSpeed(NavCrowdHandle agent) const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace bt
