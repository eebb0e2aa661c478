#pragma once
// Walking, jumping and gravity of the player character through its capsule.
//
// Input is taken only while the capsule is grounded; in the air the character
// keeps the velocity of its last grounded frame. The character never turns
// itself: the follow camera sets its heading, so the joystick's forward always
// runs away from the camera.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class CharacterController;

class PlayerMove : public Component {
 public:
  float speed = 6.0f;      // m/s at full deflection; the sprint switch rewrites it
  float jumpSpeed = 8.0f;  // m/s upwards at take-off
  float gravity = 20.0f;   // m/s²

  [[nodiscard]] const Vec3& velocity() const { return moveDirection; }
  // Forgets the speed it had (a teleport must not land at the speed of a long fall).
  void stop() { moveDirection = Vec3(0.0f); }

  static void reflect(Reflector<PlayerMove>& r);

 protected:
  void start() override;
  void update() override;

 private:
  Vec3 moveDirection{0.0f};
  Ref<CharacterController> controller;
};

}  // namespace bt
