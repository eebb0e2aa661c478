/*
 * Each frame update() first decides whether a running sprint ends, then plays the backing-up clip,
 * then either writes the sprint speed or looks for a new press. The sprint flag carries the state
 * between frames, and the speed takes effect through the PlayerMove on the same object.
 */
#include "player/PlayerInputControllerC.h"

#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerMove.h"

namespace bt {

void PlayerInputControllerC::reflect(Reflector<PlayerInputControllerC>& r) {
  r.field("unableToMove", &PlayerInputControllerC::unableToMove)
      .field("mainModel", &PlayerInputControllerC::mainModel)
      .field("walkSpeed", &PlayerInputControllerC::walkSpeed)
      .field("sprintSpeed", &PlayerInputControllerC::sprintSpeed)
      .field("sprint", &PlayerInputControllerC::sprint)
      .field("WalkSound", &PlayerInputControllerC::WalkSound);
}

void PlayerInputControllerC::start() { controller = gameObject().getComponentRef<CharacterController>(); }

void PlayerInputControllerC::endSprint() {
  sprint = false;
  if (auto* move = gameObject().getComponent<PlayerMove>()) move->speed = walkSpeed;
}

void PlayerInputControllerC::update() {
  const InputKit* input = world().service<InputKit>();
  if (!input) return;
  const float v = input->GetAxis(input::kVertical);
  // Ending comes before the speed write below, so on the frame a sprint stops walkSpeed is the
  // last value written.
  if (sprint) {
    if (input->GetButtonUp(input::kSprint)) {
      endSprint();
    } else if (v < 0.02f || input->GetButtonDown(input::kFire1) || input->GetKeyUp(input->settings().bindings.key(input::Action::Sprint))) {
      endSprint();
    }
  }

  moveVertical = v;
  if (!unableToMove && moveVertical < -0.1f) {
    // The clip's name comes from PlayerAnimationC, the model from this component's own mainModel.
    if (auto* clips = gameObject().getComponent<PlayerAnimationC>()) {
      if (Animation* a = animationOf(mainModel)) a->Play(clips->walk);
    }
  }

  if (sprint) {
    if (auto* move = gameObject().getComponent<PlayerMove>()) move->speed = sprintSpeed;
  } else if (input->GetButtonDown(input::kSprint) && v > 0.9f) {
    // The ground is checked only here, so leaving it mid-sprint does not end the sprint.
    const CharacterController* cc = controller.get();
    if (cc && hasFlag(cc->collisionFlags(), CollisionFlags::Below)) sprint = true;
  }
}

}  // namespace bt
