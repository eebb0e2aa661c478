#pragma once
// The clip names of an enemy or a family member. Only the names matter: the
// chase and follow logic play `idle`, `run` and `attack` by name on their own
// model; the other entries are carried for the scenes.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "player/ModelAnimation.h"

namespace bt {

class EnemyAnimations : public Component {
 public:
  Ref<GameObject> mainModel;
  std::string idle;
  std::string walk;
  std::string run;
  std::string jump;
  std::string die;
  std::string attack;

  static void reflect(Reflector<EnemyAnimations>& r) {
    r.field("mainModel", &EnemyAnimations::mainModel)
        .field("idle", &EnemyAnimations::idle)
        .field("walk", &EnemyAnimations::walk)
        .field("run", &EnemyAnimations::run)
        .field("jump", &EnemyAnimations::jump)
        .field("die", &EnemyAnimations::die)
        .field("attack", &EnemyAnimations::attack);
  }
};

namespace creatures {
// A clip name of the holder, or an empty name when there is no holder.
inline const std::string& clipName(const EnemyAnimations* holder, std::string EnemyAnimations::*clip) {
  static const std::string none;
  return holder ? holder->*clip : none;
}

// Cross-fades `model` to `clip`; nothing happens without a model or a name.
inline void crossFade(const Ref<GameObject>& model, const std::string& clip) {
  if (clip.empty()) return;
  if (Animation* a = animationOf(model)) a->CrossFade(clip);
}
}  // namespace creatures

}  // namespace bt
