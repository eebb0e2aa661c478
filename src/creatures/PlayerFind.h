#pragma once
// An enemy's chase: idle while the player is beyond DetectDistance, otherwise
// it faces the player (tilting too) and runs at it, and within MinDist it
// bites whenever `timer` passes the attackwait of its EnemyAttack. Distances
// are straight 3D ones between the object positions.
//
// The chase moves the transform directly; EnemyMove (gravity through the
// capsule) is what keeps the enemy on the ground.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class PlayerFind : public Component {
 public:
  Ref<Transform> Player;
  Ref<GameObject> mainModel;
  int DetectDistance = 0;
  int MoveSpeed = 1;
  int MaxDist = 10;  // a smaller DetectDistance becomes MaxDist + 2 at start
  int MinDist = 2;
  float timer = 0.0f;  // seconds within MinDist since the last bite
  bool AnimSpped = false;

  static void reflect(Reflector<PlayerFind>& r);

 protected:
  void start() override;
  void update() override;
};

}  // namespace bt
