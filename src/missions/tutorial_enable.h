#pragma once
// A tutorial spot: the first time the player walks in, the GameManager's
// TutorialPanel ("How to play") opens and the game pauses (time scale 0) until
// TutorialFun closes it. The volume and this component then switch off. Each
// level teaches once a run: after a retry the spot stays quiet.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class tutorial_enable : public Component {
 public:
  static void reflect(Reflector<tutorial_enable>&) {}

 protected:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace bt
