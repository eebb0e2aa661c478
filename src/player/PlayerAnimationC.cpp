/*
 * Picks a clip from the vertical axis, ground contact and sprint state on each unpaused update and
 * cross-fades the current model to it. Startup fills in missing references before it sets the run
 * clip's speed, because that speed is stored on the model's own animation.
 */
#include "player/PlayerAnimationC.h"

#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerInputControllerC.h"

namespace bt {

void PlayerAnimationC::reflect(Reflector<PlayerAnimationC>& r) {
  r.field("runMaxAnimationSpeed", &PlayerAnimationC::runMaxAnimationSpeed)
      .field("backMaxAnimationSpeed", &PlayerAnimationC::backMaxAnimationSpeed)
      .field("sprintAnimationSpeed", &PlayerAnimationC::sprintAnimationSpeed)
      .field("mainModel", &PlayerAnimationC::mainModel)
      .field("idle", &PlayerAnimationC::idle)
      .field("walk", &PlayerAnimationC::walk)
      .field("run", &PlayerAnimationC::run)
      .field("jump", &PlayerAnimationC::jump)
      .field("die", &PlayerAnimationC::die)
      .field("attack", &PlayerAnimationC::attack)
      .op("AnimationSpeedSet", &PlayerAnimationC::AnimationSpeedSet)
      .op("AnimPlay", &PlayerAnimationC::AnimPlay);
}

void PlayerAnimationC::start() {
  if (!player) player = gameObject().ref();
  // Only an empty reference is filled, so a model assigned earlier, as PlayerActive does, is kept.
  if (!mainModel) mainModel = gameObject().ref();
  AnimationSpeedSet();
}

void PlayerAnimationC::AnimationSpeedSet() {
  // Affects only the model that is current now; after mainModel changes, the new model needs this
  // call again.
  if (Animation* a = animationOf(mainModel)) (*a)[run].speed = runMaxAnimationSpeed;
}

void PlayerAnimationC::AnimPlay() {
  if (Animation* a = animationOf(mainModel)) a->Play(die);
}

void PlayerAnimationC::update() {
  // Paused: the model keeps whatever it was playing.
  if (world().timeScale() == 0.0f) return;
  const InputKit* input = world().service<InputKit>();
  moveVertical = input ? input->GetAxis(input::kVertical) : 0.0f;
  const float v = moveVertical;

  // Stays false without a player object or a CharacterController, and the choice below then falls
  // to idle.
  bool touchedGround = false;
  if (GameObject* p = player.get()) {
    if (auto* cc = p->getComponent<CharacterController>()) {
      touchedGround = hasFlag(cc->collisionFlags(), CollisionFlags::Below);
    }
  }
  const auto* inputController = gameObject().getComponent<PlayerInputControllerC>();
  const bool sprinting = inputController && inputController->sprint;

  // On the ground, 0.5 gives walk, 1.0 gives run when sprinting and walk otherwise, and -1.0 stays
  // on idle.
  const std::string* clip = &idle;
  if (!touchedGround) {
    clip = &idle;
  } else if (v > 0.01f && v < 0.9f) {
    clip = &walk;
  } else if (v > 0.9f && sprinting) {
    clip = &run;
  } else if (v > 0.9f) {
    clip = &walk;
  }
  if (Animation* a = animationOf(mainModel)) a->CrossFade(*clip);
}

}  // namespace bt
