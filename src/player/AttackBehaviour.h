#pragma once
// The player's bite: on a "Fire1" press outside the cool-down, the attack clip
// (layer 1) and sound, then a sphere of radius 2 swept ahead of `raypoint` for
// hitRange metres. The nearest "Enemy" ahead of the mouth takes attackDamage
// unless a solid collider stands on the line between them. What lies behind or
// beside the mouth, and the rabbit's family ("Player", "Ally"), never shields it.
//
// Enemies take damage through the operation "TakeDamage" (one integer) of the
// component registered as "HealthBehaviour" on the enemy's object. It is found
// by its registered name, so the player does not depend on the creatures.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/world/Physics.h"

namespace bt {

inline constexpr const char* kEnemyHealthType = "HealthBehaviour";
inline constexpr const char* kEnemyDamageOp = "TakeDamage";
inline constexpr float kAttackSweepRadius = 2.0f;
// Contacts further aside than this times their distance ahead are beside the mouth (about 55 degrees).
inline constexpr float kBiteConeSlope = 1.4f;
inline constexpr int kMaxBiteCandidates = 16;
inline constexpr float kBiteSightSlack = 0.05f;

struct BiteResult {
  RaycastHit hit;                 // what the bite met (an enemy, or what shielded it); collider null: nothing
  GameObject* target = nullptr;   // the enemy to hurt, or null
};

// The bite query shared by the player and anything else that bites like it.
// `self` is never met; level geometry is left out.
[[nodiscard]] BiteResult biteAhead(Physics& physics, const Vec3& mouth, const Vec3& forward, float hitRange,
                                   const Collider* self, float radius = kAttackSweepRadius);

class AttackBehaviour : public Component {
 public:
  int hitRange = 1;         // metres of sweep
  bool attack = false;      // cooling down
  float attackwait = 0.0f;  // seconds of cool-down after each attack
  int attackDamage = 0;
  AudioClip Attacksound;
  Ref<Transform> raypoint;  // start of the sweep

  // The last sweep's result (collider null when it met nothing).
  [[nodiscard]] const RaycastHit& lastHit() const { return hit; }

  static void reflect(Reflector<AttackBehaviour>& r);

 protected:
  void update() override;

 private:
  void Attack();
  void AttackWait();

  RaycastHit hit;
};

}  // namespace bt
