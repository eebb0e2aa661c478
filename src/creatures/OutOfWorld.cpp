/*
 * Checks the tagged creatures against the world's floor each frame and hands those below it to
 * their own health component, which carries out the death.
 */
#include "creatures/OutOfWorld.h"

#include "creatures/HealthBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt {

void OutOfWorld::update() {
  for (const char* tag : {"Enemy", "Ally"}) {
    // A copy: a death changes the tagged list.
    const std::vector<GameObject*> bodies = world().objectsWithTag(tag);
    for (GameObject* o : bodies) {
      if (!floor_.below(world(), o->transform().position())) continue;
      log::info("'" + o->name() + "' fell out of the world");
      if (auto* h = o->getComponent<HealthBehaviour>()) {
        h->FellOutOfWorld();
      } else if (auto* h = o->getComponent<PlayerHealthBehaviour>()) {
        h->FellOutOfWorld();
      } else {
        // With neither health component there is no death to run, so the object is just removed
        // and nothing is counted.
        world().destroy(*o);
      }
    }
  }
}

}  // namespace bt
