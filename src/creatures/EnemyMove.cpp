#include "creatures/EnemyMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void EnemyMove::start() { controller = gameObject().getComponentRef<CharacterController>(); }

std::optional<Vec3> EnemyMove::fall() {
  if (!pace_.due(*this)) return std::nullopt;
  const float dt = pace_.stepTime();
  moveDirection.y -= gravity * dt;
  // The vertical speed is never reset: standing, it keeps pressing the
  // creature into the ground, which holds it there when the chase tilts it up.
  return moveDirection * dt;
}

Vec3 EnemyMove::takeFall() {
  const std::uint64_t frame = world().time().frameCount;
  if (!enabled() || !controller || fellAt_ == frame) return Vec3(0.0f);
  fellAt_ = frame;
  return fall().value_or(Vec3(0.0f));
}

void EnemyMove::update() {
  CharacterController* c = controller.get();
  const std::uint64_t frame = world().time().frameCount;
  if (!c || fellAt_ == frame) return;
  fellAt_ = frame;
  if (const auto d = fall()) c->Move(*d);
}

}  // namespace bt
