#include "player/PlayerController.h"

#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"

namespace bt {

void PlayerController::reflect(Reflector<PlayerController>& r) {
  r.field("GameManage", &PlayerController::GameManage);
}

void PlayerController::update() {
  const InputKit* input = world().service<InputKit>();
  if (!input || !input->GetButtonDown(input::kEating)) return;
  // Standing in a checkpoint, the eat key is that checkpoint's action button.
  GameObject* holder = GameManage.get();
  GameManager* gm = holder ? holder->getComponent<GameManager>() : nullptr;
  if (gm && gm->pressOfferedAction()) return;
  Eating();
}

void PlayerController::Eating() {
  GameObject* holder = GameManage.get();
  GameManager* gm = holder ? holder->getComponent<GameManager>() : nullptr;
  if (gm) gm->HideGameGUI();
  if (auto* clips = gameObject().getComponent<PlayerAnimationC>()) {
    if (Animation* a = animationOf(clips->mainModel)) {
      a->Play(clips->jump);
      (*a)[clips->jump].layer = 1;
    }
  }
  // The call belongs to the GameManager, so it still comes if the player goes.
  if (gm) gm->Invoke("ShowGameGUI", 3.0f);
}

}  // namespace bt
