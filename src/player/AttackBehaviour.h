#pragma once
// The player's bite: on a "Fire1" press outside the cool-down, the attack clip
// (layer 1) and sound, then a sphere of radius 2 swept ahead of `raypoint` for
// hitRange metres (BiteQuery.h says what it meets).
//
// The bite goes where the player looks: a rabbit standing still turns to the
// heading of the camera that follows it (as it would by walking) before it
// bites, no slower than the turn below.
//
// The bite meets the player halfway: an enemy a little beyond its reach and
// off to the side turns the rabbit to it first (within kBiteTurnTime), and the
// sweep runs once the rabbit faces it. A press during the cool-down is kept,
// one at most, and bites as soon as the cool-down ends.
//
// Enemies take damage through the operation "TakeDamage" (one integer) of the
// component registered as "HealthBehaviour" on the enemy's object. It is found
// by its registered name, so the player does not depend on the creatures.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/world/Physics.h"
#include "player/BiteQuery.h"

namespace bt {

inline constexpr const char* kEnemyHealthType = "HealthBehaviour";
inline constexpr const char* kEnemyDamageOp = "TakeDamage";
// The longest turn toward an enemy: one at the edge of the assist's angle takes this long.
inline constexpr float kBiteTurnTime = 0.12f;
// What is left of a turn once it is this small (degrees) is made at once: the
// eye cannot tell, and a bite at what is nearly ahead is not held back a frame.
inline constexpr float kBiteSnapAngle = 12.0f;
// How long the rabbit keeps facing its prey after the sweep before the camera
// takes its heading back.
inline constexpr float kBiteFacingHold = 0.25f;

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
  // True from a bite's press until its sweep, while the rabbit turns to its prey.
  [[nodiscard]] bool turning() const { return turning_; }
  // True while a press waits for the cool-down to end.
  [[nodiscard]] bool pressKept() const { return pending_; }

  static void reflect(Reflector<AttackBehaviour>& r);

 protected:
  void update() override;

 private:
  void bite();
  void Attack();
  void AttackWait();
  void turnToPrey(float dt);
  void sweep();
  void holdFacing(float seconds);
  // The heading of the camera that follows this rabbit, if one does.
  std::optional<float> viewYaw();
  void bitePending();

  RaycastHit hit;
  bool turning_ = false;
  bool pending_ = false;
  Ref<GameObject> prey_;
  float yaw_ = 0.0f;  // the rabbit's heading while it turns, kept here as the camera may write it
  float goalYaw_ = 0.0f;  // where it turns to when no prey is in reach: the view's heading
};

}  // namespace bt
