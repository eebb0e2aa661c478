#pragma once
// Gravity for a creature, through the capsule controller on its object: the
// vertical speed grows downwards by `gravity` every second, on the ground as
// well, and the capsule's collision keeps the creature standing. Far from the
// player it falls in fewer, longer steps (see creatures::Pace). A walker that
// moves its capsule this frame takes the fall into its own move (takeFall), so
// the capsule is swept once a frame instead of twice.

#include <cstdint>
#include <optional>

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

  // This frame's fall, for the caller's own move through the capsule to carry
  // (zero when the creature does not step this frame). The creature then makes
  // no move of its own this frame.
  Vec3 takeFall();

  static void reflect(Reflector<EnemyMove>& r) {
    r.field("gravity", &EnemyMove::gravity).field("moveDirection", &EnemyMove::moveDirection);
  }

 protected:
  void start() override;
  void update() override;

 private:
  std::optional<Vec3> fall();

  Ref<CharacterController> controller;
  creatures::Pace pace_;
  std::uint64_t fellAt_ = ~std::uint64_t(0);  // the frame this frame's fall was made or taken
};

}  // namespace bt
