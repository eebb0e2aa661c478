#pragma once
// An agent that walks along a NavMesh: pure logic, stepped by its owner.
//
// Place it with warp(), give it a destination, call update(dt) once per
// frame. The agent moves at `speed` along the corners of its path, always
// staying on the mesh, and stops once the distance left along the path is no
// more than `stoppingDistance`. A destination it can't reach (another island)
// gives a partial path that ends at the reachable point nearest to it; the
// agent walks there and stops without arriving.
//
// The mesh must outlive the agent; use both from the same thread.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/nav/NavMesh.h"

namespace bt {

struct NavAgentMotion;

struct NavAgentSettings {
  float speed = 3.5f;             // m/s along the path
  float stoppingDistance = 0.0f;  // stop this far (along the path) before the end
  bool enabled = true;
};

enum class NavPathStatus : std::uint8_t {
  None,      // no destination set, or it was off the mesh
  Complete,  // the path ends at the destination
  Partial,   // the destination is unreachable; the path ends as close as the mesh allows
};

class NavAgent {
 public:
  explicit NavAgent(const NavMesh& mesh, const NavAgentSettings& settings = {});
  ~NavAgent();
  NavAgent(const NavAgent&) = delete;
  NavAgent& operator=(const NavAgent&) = delete;

  // A disabled agent keeps its path and position but does not move.
  [[nodiscard]] bool enabled() const;
  void setEnabled(bool enabled);
  [[nodiscard]] float speed() const;
  void setSpeed(float metresPerSecond);
  [[nodiscard]] float stoppingDistance() const;
  void setStoppingDistance(float metres);

  // Puts the agent at the nearest point of the mesh (within the mesh's query
  // extents) and drops its path. Returns false, changing nothing, when the
  // point is off the mesh. An agent that was never placed is off the mesh.
  bool warp(glm::vec3 position);
  [[nodiscard]] bool isOnMesh() const;

  // Plans a path from the current position. Returns false (and holds no
  // path) when the agent is not on the mesh or the destination has no mesh
  // within the query extents. Otherwise the path status tells whether the
  // destination itself can be reached.
  bool setDestination(glm::vec3 destination);
  // Stops and forgets the path; the position stays.
  void resetPath();

  // Moves the agent by up to speed * dt along its path. No-op when disabled,
  // with no path, or for dt <= 0.
  void update(float dt);

  [[nodiscard]] glm::vec3 position() const;
  // The snapped destination, or the end of the partial path.
  [[nodiscard]] glm::vec3 pathEnd() const;
  // True while the agent has a path it has not finished walking.
  [[nodiscard]] bool hasPath() const;
  [[nodiscard]] NavPathStatus pathStatus() const;
  // True once the agent stopped at the end of a complete path.
  [[nodiscard]] bool arrived() const;
  // Distance along the path from the agent to its end; 0 with no path.
  // After stopping it keeps what was left (at most the stopping distance).
  [[nodiscard]] float remainingDistance() const;
  // The corner the agent is heading for (the path end on the last leg);
  // its position when it has no path.
  [[nodiscard]] glm::vec3 steeringTarget() const;
  // Displacement of the last update divided by its dt (zero when it did not move).
  [[nodiscard]] glm::vec3 velocity() const;
  // Unit direction of travel in the ground plane; kept when the agent stops.
  // +Z before the first move.
  [[nodiscard]] glm::vec3 facing() const;

 private:
  struct State;
  // The part of State both back ends keep alike (NavAgentMotion.h).
  [[nodiscard]] NavAgentMotion& motion();
  [[nodiscard]] const NavAgentMotion& motion() const;

  std::unique_ptr<State> s_;
};

}  // namespace bt
