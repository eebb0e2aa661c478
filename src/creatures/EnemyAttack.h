#pragma once
// An enemy's bite: the attack clip, then a ray hitRange long straight ahead
// from half a metre above the enemy's position (pitched towards the middle of
// the one its chase hunts when that one stands in front, as an upright enemy
// on a slope would reach). The first thing on the ray
// decides: a "Player" or "Ally" takes attackDamage through its
// PlayerHealthBehaviour (and the attack sound plays); anything else in front,
// a tree or another enemy, shields what stands behind it. The ground and
// other level geometry are not in the way.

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

class EnemyAttack : public Component {
 public:
  int hitRange = 1;
  RaycastHit hit;  // the last attack's ray (collider null when it met nothing)
  AudioClip AttackSound;
  float attackwait = 0.0f;  // the pause PlayerFind keeps between bites
  int attackDamage = 0;
  Ref<GameObject> mainModel;

  // One bite; PlayerFind calls it when its timer runs out.
  void f_Attack();

  static void reflect(Reflector<EnemyAttack>& r);

 private:
  Vec3 biteDirection(const Vec3& origin);
};

}  // namespace bt
