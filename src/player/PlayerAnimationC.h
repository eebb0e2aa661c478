#pragma once
// Names the player character's clips and, each frame, cross-fades the visible
// model to the locomotion clip: idle in the air or at rest, walk below a
// sprint, run while sprinting. Other player components play their one-off
// clips (jump, eating, attack, death) by the names held here.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class PlayerAnimationC : public Component {
 public:
  float runMaxAnimationSpeed = 1.0f;
  float backMaxAnimationSpeed = 1.0f;  // read by nothing
  float sprintAnimationSpeed = 1.5f;   // read by nothing
  // The model whose animation player plays every player clip; own object if unset.
  Ref<GameObject> mainModel;
  // Clip names on mainModel's animation player.
  std::string idle;
  std::string walk;
  std::string run;
  std::string jump;
  std::string die;
  std::string attack;

  // The run clip's state gets runMaxAnimationSpeed (on the current mainModel).
  void AnimationSpeedSet();
  // Plays the death clip at once; for the scene to bind.
  void AnimPlay();

  static void reflect(Reflector<PlayerAnimationC>& r);

 protected:
  void start() override;
  void update() override;

 private:
  // The object whose capsule tells ground contact; own object once started.
  Ref<GameObject> player;
  float moveVertical = 0.0f;
};

}  // namespace bt
