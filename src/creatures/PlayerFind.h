#pragma once
// An enemy's chase: idle while the player is beyond DetectDistance, otherwise
// it runs at the player, and within MinDist it stands facing the player and
// bites whenever `timer` passes the attackwait of its EnemyAttack; it stands
// still through the bite's wind-up, and between bites, once the bite's clip
// has played, it idles. Distances are straight 3D ones between the object
// positions.
//
// The run goes over the navigation crowd (round what stands in the way, apart
// from the other walkers), or straight where there is no mesh; the enemy turns
// about the vertical axis only. EnemyMove (gravity through the capsule) keeps
// it on the ground. The run heads for the ring at bite reach round the
// player, and wherever the enemy ends a frame it stands outside the capsules of
// the player and the family.
//
// An enemy sent after a family member can be told to wait for the player
// (WaitForPlayer): it idles until the player comes that close to the hunted
// one, or bites it, so a person who heads there at once arrives first. Once
// begun, the hunt never stops for that. Such an enemy, once the player bites
// it, turns on the player for good.
//
// Far from the player (kFarFromPlayer) it thinks and steps less often, by the
// time summed since, so its timers and speed stay right.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "creatures/Steering.h"

namespace bt {

class EnemyAnimations;

// The chase heads for this share of MinDist from the player, so it comes within MinDist on flat ground.
inline constexpr float kRingReach = 0.9f;
// Within this much beyond MinDist the chase leaves the crowd for the last steps.
inline constexpr float kLastStretch = 1.5f;

class PlayerFind : public Component {
 public:
  Ref<Transform> Player;
  Ref<GameObject> mainModel;
  int DetectDistance = 0;
  int MoveSpeed = 1;
  int MaxDist = 10;  // a smaller DetectDistance becomes MaxDist + 2 at start
  int MinDist = 2;
  float timer = 0.0f;  // seconds within MinDist since the last bite
  bool AnimSpped = false;
  float WaitForPlayer = 0.0f;  // metres; 0 hunts at once

  // Whether the wait for the player is over (always, without WaitForPlayer).
  [[nodiscard]] bool hunting() const { return hunting_; }

  static void reflect(Reflector<PlayerFind>& r);

 protected:
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void chase(const Transform& player);
  // Bitten, an enemy sent after the family turns on the player instead: a
  // rescuer draws the pack off the one it came for by fighting it.
  void turnOnBiter();
  float biteClipLength(const EnemyAnimations* clips);
  bool stillWaiting(const Transform& hunted);

  creatures::Steering steering_;
  creatures::Pace pace_;
  float sinceBite_ = 1e9f;
  bool hunting_ = false;
  float lastHealth_ = -1.0f;  // as last seen, to tell a bite
};

}  // namespace bt
