#include "creatures/EnemyMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void EnemyMove::start() { controller = gameObject().getComponentRef<CharacterController>(); }

void EnemyMove::update() {
  CharacterController* c = controller.get();
  if (!c) return;
  const float dt = world().deltaTime();
  moveDirection.y -= gravity * dt;
  c->Move(moveDirection * dt);
  if (c->isGrounded() && moveDirection.y < 0.0f) moveDirection.y = 0.0f;
}

}  // namespace bt
