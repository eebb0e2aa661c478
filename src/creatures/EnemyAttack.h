#pragma once
// An enemy's bite, in two beats so a person can read it coming. f_Attack()
// starts the wind-up: the attack clip (its coil) and the wind-up sound. Once
// `windUp` seconds have passed the bite lands: a ray hitRange long straight
// ahead from half a metre above the enemy's position (pitched towards the
// middle of the one its chase hunts when that one stands in front, as an
// upright enemy on a slope would reach). The first thing on the ray decides: a
// "Player" or "Ally" takes attackDamage through its PlayerHealthBehaviour
// (half of it on the Gentle difficulty) and the attack sound plays; anything
// else in front, a tree or another enemy, shields what stands behind it. The
// ground and other level geometry are not in the way. The ray is cast when
// the bite lands, not when it starts, so a target that stepped out of reach or
// out of line meanwhile is missed; an enemy killed in its wind-up never lands it.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/world/Physics.h"

namespace bt {

inline constexpr float kEnemyRayHeight = 0.5f;
// The hunted one counts as in front while its distance is within this factor of its distance ahead.
inline constexpr float kBiteAimSlack = 1.15f;
// Long enough to see and hear coming; the scorpion's attack clip strikes at this point of its play.
inline constexpr float kEnemyWindUp = 0.4f;

class EnemyAttack : public Component {
 public:
  int hitRange = 1;
  RaycastHit hit;  // the last landed bite's ray (collider null when it met nothing)
  AudioClip AttackSound;  // a landed bite
  AudioClip WindUpSound;  // the start of every bite
  float attackwait = 0.0f;  // the pause PlayerFind keeps between bites
  float windUp = kEnemyWindUp;
  int attackDamage = 0;
  Ref<GameObject> mainModel;

  // Starts one bite; PlayerFind calls it when its timer runs out. Nothing
  // happens while a bite is already winding up.
  void f_Attack();
  // Whether a bite has started and not yet landed.
  [[nodiscard]] bool windingUp() const { return windingUp_; }

  static void reflect(Reflector<EnemyAttack>& r);

 protected:
  void update() override;
  void onDisable() override { windingUp_ = false; }

 private:
  void land();
  void play(const AudioClip& clip);
  Vec3 biteDirection(const Vec3& origin);

  bool windingUp_ = false;
  double startedAt_ = 0.0;
};

}  // namespace bt
