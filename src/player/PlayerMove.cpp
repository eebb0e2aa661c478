/*
 * Each frame builds a velocity in moveDirection, applies gravity to it and hands the capsule the
 * resulting displacement. moveDirection persists between frames, which is what carries a jump
 * through the air.
 */
#include "player/PlayerMove.h"

#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"

namespace bt {

void PlayerMove::reflect(Reflector<PlayerMove>& r) {
  r.field("speed", &PlayerMove::speed).field("jumpSpeed", &PlayerMove::jumpSpeed).field("gravity", &PlayerMove::gravity);
}

void PlayerMove::start() { controller = gameObject().getComponentRef<CharacterController>(); }

void PlayerMove::update() {
  CharacterController* cc = controller.get();
  if (!cc) return;
  const InputKit* input = world().service<InputKit>();
  if (cc->isGrounded()) {
    const float h = input ? input->GetAxis(input::kHorizontal) : 0.0f;
    const float v = input ? input->GetAxis(input::kVertical) : 0.0f;
    // Not normalised: the joystick's deflection sets the speed.
    moveDirection = transform().transformDirection(Vec3(h, 0.0f, v)) * speed;
    if (input && input->GetButton(input::kJump)) {
      moveDirection.y = jumpSpeed;
      if (auto* clips = gameObject().getComponent<PlayerAnimationC>()) {
        if (Animation* a = animationOf(clips->mainModel)) a->Play(clips->jump);
      }
    }
  }
  const float dt = world().deltaTime();
  // Gravity also applies on the take-off frame: with the default values and dt = 0.02 s, a jump
  // starts at 8 - 0.4 = 7.6 m/s and rises 0.152 m in that frame.
  moveDirection.y -= gravity * dt;
  cc->Move(moveDirection * dt);
}

}  // namespace bt
