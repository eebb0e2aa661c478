#pragma once
// Holds the player's hurt and attack sounds for the scene; nothing reads them.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"

namespace bt {

class PlayerSounds : public Component {
 public:
  AudioClip HurtSound;
  AudioClip AttackSound;

  static void reflect(Reflector<PlayerSounds>& r) {
    r.field("HurtSound", &PlayerSounds::HurtSound).field("AttackSound", &PlayerSounds::AttackSound);
  }
};

}  // namespace bt
