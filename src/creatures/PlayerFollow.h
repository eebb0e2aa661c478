#pragma once
// A family member walking after the player: once the player is within its
// range it runs after it (over the navigation crowd, like an enemy's chase,
// turning about the vertical axis only), idling within MinDist. The range
// starts at DetectDistance and grows by 50 in every frame the player is at or
// beyond it, so a follower never loses the player for good.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "creatures/Steering.h"

namespace bt {

inline constexpr float kFollowRangeStep = 50.0f;

class PlayerFollow : public Component {
 public:
  Ref<Transform> Player;
  Ref<GameObject> mainModel;
  int MoveSpeed = 1;
  int MinDist = 2;
  float DetectDistance = 0.0f;  // only grows

  static void reflect(Reflector<PlayerFollow>& r);

 protected:
  void update() override;
  void onDisable() override;

 private:
  creatures::Steering steering_;
};

}  // namespace bt
