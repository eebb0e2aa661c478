#pragma once
// A navigation agent on a scene object: walks its object along the baked mesh.
//
// While the component is enabled (and its object active) the agent moves the
// object each frame after the updates at `speed` towards the destination given
// with SetDestination, keeps it on the ground (a short ray down to the
// colliders under the mesh point), turns it to face its travel when
// updateRotation is set, and stops `stoppingDistance` short of the end. Setting
// the object's position by its transform places the agent there (a warp) on
// its next step, keeping its destination. A destination set before the scene's
// mesh exists is planned once it does.

#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavAgent.h"

namespace bt {

class Navigation;

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float stoppingDistance = 0.0f;
  bool updateRotation = true;
  float baseOffset = 0.0f;  // height of the object's origin above the ground

  // False when the destination (or the agent) is off the mesh; the agent then
  // holds no path. Before the mesh exists the request is kept and true returned.
  bool SetDestination(const Vec3& target);
  [[nodiscard]] Vec3 destination() const { return destination_.value_or(transform().position()); }
  // Distance left along the path; 0 with no path.
  [[nodiscard]] float remainingDistance() const;
  [[nodiscard]] bool hasPath() const;
  [[nodiscard]] bool arrived() const;
  [[nodiscard]] bool isOnNavMesh() const;
  [[nodiscard]] Vec3 velocity() const;
  [[nodiscard]] NavPathStatus pathStatus() const;
  bool Warp(const Vec3& position);
  void ResetPath();

  static void reflect(Reflector<NavMeshAgent>& r);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class Navigation;
  void step(float dt);
  bool bindMesh();
  void applySettings();

  Navigation* nav_ = nullptr;
  std::unique_ptr<NavAgent> agent_;
  std::uint64_t meshGeneration_ = 0;
  std::optional<Vec3> destination_;
  unsigned writtenVersion_ = ~0u;
};

}  // namespace bt
