#pragma once
// Short-lived objects: death bodies and effects that remove themselves.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

inline constexpr const char* kSlowDeathClip = "Scorpion_die";

// Slows the "Scorpion_die" clip of its object's animation player to 0.3 and
// removes the object `destroytime` seconds after it became active (0: at the
// end of that frame).
class DeathAnimSpeed : public Component {
 public:
  float destroytime = 0.0f;

  static void reflect(Reflector<DeathAnimSpeed>& r) { r.field("destroytime", &DeathAnimSpeed::destroytime); }

 protected:
  void onEnable() override;
};

// Removes its object `Time` seconds after it was created.
class DestroyItSelf : public Component {
 public:
  float Time = 3.0f;

  static void reflect(Reflector<DestroyItSelf>& r) { r.field("Time", &DestroyItSelf::Time); }

 protected:
  void awake() override;
};

// Keeps a body from lying inside the player: whenever the circle of `radius`
// metres round `center` (in the object's own space, so it follows the body's
// scale and turn) reaches into a "Player" capsule, the body slides straight out
// across the ground in the same frame.
class KeepClearOfPlayer : public Component {
 public:
  Vec3 center{0.0f};
  float radius = 0.5f;

  static void reflect(Reflector<KeepClearOfPlayer>& r) {
    r.field("center", &KeepClearOfPlayer::center).field("radius", &KeepClearOfPlayer::radius);
  }

 protected:
  void awake() override { update(); }  // already clear where it is placed
  void update() override;
};

}  // namespace bt
