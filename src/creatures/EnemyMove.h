#pragma once
// Gravity for a creature, through the capsule controller on its object: the
// vertical speed grows downwards by `gravity` every second, on the ground as
// well, and the capsule's collision keeps the creature standing. Far from the
// player it falls in fewer, longer steps (see creatures::Pace).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "creatures/Steering.h"
#include "platform/world/CharacterController.h"

namespace bt {

class EnemyMove : public Component {
 public:
  float gravity = 20.0f;
  Vec3 moveDirection{0.0f};  // only the vertical part changes

  static void reflect(Reflector<EnemyMove>& r) {
    r.field("gravity", &EnemyMove::gravity).field("moveDirection", &EnemyMove::moveDirection);
  }

 protected:
  void start() override;
  void update() override;

 private:
  Ref<CharacterController> controller;
  creatures::Pace pace_;
};

}  // namespace bt
