/*
 * Opens a tutorial panel and stops the game clock when the player enters, then disables its own
 * component so that the enabled() test turns later entries away.
 */
#include "missions/tutorial_enable.h"

#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/world/Collider.h"

namespace bt {

void tutorial_enable::onTriggerEnter(Collider& other) {
  // Trigger delivery reaches switched-off components too; once is enough.
  if (!enabled() || !other.gameObject().compareTag("Player")) return;
  if (GameManager* gm = GameManager::Instance) {
    if (Canvas* canvas = gm->TutorialCanvas.get()) {
      // Children count from 0, so 2 is the third.
      if (Transform* panel = canvas->transform().child(2)) panel->gameObject().setActive(true);
    }
  }
  if (auto* box = gameObject().getComponent<BoxCollider>()) box->setEnabled(false);
  setEnabled(false);
  world().setTimeScale(0.0f);
}

}  // namespace bt
