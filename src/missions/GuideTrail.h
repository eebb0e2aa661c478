#pragma once
// A trail of footprints to a goal: an unseen walker goes there along the
// navigation mesh and a footprint is laid where it is every 0.1 s.
//
// With ToNearestEnemy the goal is the nearest live enemy of the level's quest
// when the walk begins (the walk also ends where that enemy was, or when it
// dies); with Again above 0 a new walk starts from the player that many
// seconds after each one, for as long as the level has enemies.

#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/TypeRegistry.h"
#include "platform/world/NavMeshAgent.h"

namespace bt {

class GameManager;

// On the walker: drives its agent and measures the distance left.
class NavMeshMove : public Component {
 public:
  Ref<NavMeshAgent> agent;
  Ref<Transform> Destination;
  float distance = 0.0f;
  float StoppingDistance = 0.0f;
  float speed = 0.0f;

  // Plans the walk to where the destination is now.
  void Go();

  static void reflect(Reflector<NavMeshMove>& r);

 protected:
  void start() override;
  void update() override;
};

// On the trail object: starts the walker at the player and lays the footprints.
class FootPrint_Instan : public Component {
 public:
  Ref<NavMeshMove> agent;
  Ref<NavMeshAgent> MeshAgent;
  Ref<GameObject> NavObj;
  Prefab FootPrint;
  Ref<GameObject> clone;
  GameManager* GM = nullptr;
  bool ToNearestEnemy = false;
  float Again = 0.0f;

  static void reflect(Reflector<FootPrint_Instan>& r);

 protected:
  void start() override;

 private:
  Routine Begin();
  Routine Prints();
  // Sends the walker from the player to the nearest enemy; false when there is none.
  bool aimAtEnemy();
  [[nodiscard]] bool walkOver() const;
  float heightAdjustment = 0.0f;
};

}  // namespace bt
