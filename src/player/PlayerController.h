#pragma once
// The eating gesture: on an "Eating" press the joystick goes away for three
// seconds while the model plays the jump clip on layer 1, above locomotion.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class PlayerController : public Component {
 public:
  Ref<GameObject> GameManage;  // carries the level's GameManager

  static void reflect(Reflector<PlayerController>& r);

 protected:
  void update() override;

 private:
  void Eating();
};

}  // namespace bt
