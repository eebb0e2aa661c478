#pragma once
// The sprint switch of the player character, and the walk clip while backing up.
//
// A sprint starts on a "Sprint" press at more than 0.9 forward deflection with
// the capsule on the ground, and from the next frame writes sprintSpeed into
// PlayerMove's speed every frame. Releasing "Sprint", easing "Vertical" below
// 0.02, pressing "Fire1" or releasing Left Shift ends it and writes walkSpeed.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"

namespace bt {

class CharacterController;

class PlayerInputControllerC : public Component {
 public:
  bool unableToMove = false;  // true: no walk clip when backing up (the sprint still works)
  Ref<GameObject> mainModel;  // plays the backing-up clip; PlayerActive may replace it
  float walkSpeed = 6.0f;
  float sprintSpeed = 12.0f;
  bool sprint = false;
  AudioClip WalkSound;  // read by nothing

  static void reflect(Reflector<PlayerInputControllerC>& r);

 protected:
  void start() override;
  void update() override;

 private:
  void endSprint();

  Ref<CharacterController> controller;
  float moveVertical = 0.0f;
};

}  // namespace bt
