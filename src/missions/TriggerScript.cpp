/*
 * Schedules the end of a level as delayed calls by name on the GameManager, set off by the
 * player's arrival or by a direct call to StayinParking.
 */
#include "missions/TriggerScript.h"

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/world/Collider.h"

namespace bt {

void TriggerScript::start() { GM = world().findObjectOfType<GameManager>(); }

void TriggerScript::StayinParking() {
  // Instance stands in while start hasn't found a manager.
  GameManager* gm = GM ? GM : GameManager::Instance;
  if (!gm) return;
  gm->OnSuccessCam();
  // The delays set the order, not the sequence of these lines.
  gm->Invoke("LevelComplete", 4.0f);
  gm->Invoke("OffSuccessCam", 6.0f);
  gm->Invoke("ShowSuccessBox", 3.0f);
}

void TriggerScript::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  StayinParking();
  GameManager* gm = GM ? GM : GameManager::Instance;
  if (gm) {
    gm->HideGameGUI();
    if (Canvas* c = gm->RCCCanvas.get()) c->setEnabled(false);
  }
  if (auto* particles = gameObject().getComponent<ParticleSystem>()) particles->Stop();
}

}  // namespace bt
