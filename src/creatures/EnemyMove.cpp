#include "creatures/EnemyMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void EnemyMove::start() { controller = gameObject().getComponentRef<CharacterController>(); }

void EnemyMove::update() {
  CharacterController* c = controller.get();
  if (!c || !pace_.due(*this)) return;
  const float dt = pace_.stepTime();
  moveDirection.y -= gravity * dt;
  // The vertical speed is never reset: standing, it keeps pressing the
  // creature into the ground, which holds it there when the chase tilts it up.
  c->Move(moveDirection * dt);
}

}  // namespace bt
