/*
 * Drives the bite with three flags: attack for the cool-down, turning_ for a turn under way and
 * pending_ for one kept press. A press goes through bite() to Attack(), which either sweeps at
 * once or starts a turn that update() carries on each frame until turnToPrey() sweeps. The
 * cool-down and the turn run side by side and both end in bitePending(), so whichever finishes
 * last releases the kept press.
 */
#include "player/AttackBehaviour.h"

#include <algorithm>
#include <cmath>

#include "level/Captions.h"
#include "level/Awards.h"
#include "level/Family.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/scene/AudioSource.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"

namespace bt {

void AttackBehaviour::reflect(Reflector<AttackBehaviour>& r) {
  // Attack() passes the operation's name to Invoke as a string, so the two spellings must stay the
  // same.
  r.field("hitRange", &AttackBehaviour::hitRange)
      .field("attack", &AttackBehaviour::attack)
      .field("attackwait", &AttackBehaviour::attackwait)
      .field("attackDamage", &AttackBehaviour::attackDamage)
      .field("Attacksound", &AttackBehaviour::Attacksound)
      .field("raypoint", &AttackBehaviour::raypoint)
      .op("AttackWait", &AttackBehaviour::AttackWait);
}

void AttackBehaviour::update() {
  // The turn advances before input is read, so a press in the frame it ends meets the updated
  // flags, and a missing InputKit does not stall it.
  if (turning_) turnToPrey(world().deltaTime());
  const InputKit* input = world().service<InputKit>();
  if (!input || !input->GetButtonDown(input::kFire1)) return;
  if (attack || turning_) {
    pending_ = true;
    return;
  }
  bite();
}

void AttackBehaviour::bite() {
  pending_ = false;
  if (auto* clips = gameObject().getComponent<PlayerAnimationC>()) {
    if (Animation* a = animationOf(clips->mainModel)) {
      a->Play(clips->attack);
      (*a)[clips->attack].layer = 1;
    }
  }
  if (prefsOf(world()).getInt(keys::Sound) == 0) {
    auto* source = gameObject().getComponent<AudioSource>();
    if (source && Attacksound) source->PlayOneShot(Attacksound, 1.0f);
  }
  // Outside the sound setting's check, so the caption also appears with sound switched off; it
  // depends only on a clip being assigned.
  if (Attacksound) captions::say(world(), "You bite");
  Attack();
}

void AttackBehaviour::Attack() {
  // The cool-down starts with the press, not the sweep, so turning uses up part of attackwait. It
  // also runs when the early return below leaves the bite without a sweep.
  attack = true;
  Invoke("AttackWait", attackwait);

  hit = RaycastHit{};
  Physics* physics = world().service<Physics>();
  const Transform* from = raypoint.get();
  if (!physics || !from) return;
  const Vec3 body = transform().position();
  const Vec3 mouth = from->position();
  // The body's axis at mouth height. Turning the rabbit leaves this point in place, so a reach
  // measured from it holds for every heading, whereas the mouth itself swings round.
  const Vec3 pivot(body.x, mouth.y, body.z);
  const float mouthAhead = glm::length(Vec2(mouth.x - body.x, mouth.z - body.z));
  const Vec3 f = transform().forward();
  const float bodyYaw = glm::degrees(std::atan2(f.x, f.z));
  // The bite goes where the player looks: a rabbit standing still has not
  // turned with the view yet, so it turns to the view's heading first.
  const float lookYaw = viewYaw().value_or(bodyYaw);
  const Vec3 nose = glm::angleAxis(glm::radians(lookYaw), kUp) * Vec3(0.0f, 0.0f, 1.0f);
  // The reach adds up everything ahead of the pivot: with the mouth 0.5 ahead, hitRange 1 and
  // radius 2 it is 3.5, and the query adds its own slack of 1.
  const BiteAim aim = biteAssistTarget(*physics, pivot, nose, mouthAhead + float(hitRange) + kAttackSweepRadius,
                                       gameObject().getComponent<CharacterController>());
  // remainder() wraps the difference into -180..180: looking at 350 with the body at 10 gives 340,
  // which becomes -20. That is beyond the 12 degree snap, so the rabbit turns first.
  if (!aim.enemy && std::abs(std::remainder(lookYaw - bodyYaw, 360.0f)) <= kBiteSnapAngle) {
    sweep();
    return;
  }
  prey_ = aim.enemy ? aim.enemy->ref() : Ref<GameObject>{};
  // Also the fallback if prey_ stops resolving during the turn: turnToPrey() then heads for the
  // view's heading.
  goalYaw_ = lookYaw;
  yaw_ = bodyYaw;
  turning_ = true;
  // The first step is made in the frame of the press, so prey within the snap angle is bitten
  // without a frame's delay.
  turnToPrey(world().deltaTime());
}

std::optional<float> AttackBehaviour::viewYaw() {
  for (FollowCamera* camera : world().findObjectsOfType<FollowCamera>()) {
    if (camera->target.get() == &transform()) return camera->yaw();
  }
  return std::nullopt;
}

// Turns at the pace that crosses the assist's whole angle in kBiteTurnTime,
// following the prey if it moves, and bites once it faces it; the last few
// degrees are made in one go.
void AttackBehaviour::turnToPrey(float dt) {
  float goal = goalYaw_;
  if (const GameObject* prey = prey_.get()) goal = headingTo(transform().position(), biteAimPoint(*prey));
  const float left = std::remainder(goal - yaw_, 360.0f);
  const float step = kBiteAssistHalfAngle / kBiteTurnTime * std::max(dt, 0.0f);
  // The pace is 70 / 0.12, about 583 degrees a second, or 9.7 at 60 frames a second. With 60
  // degrees left, five steps leave about 11.4, and the sixth call closes that at once. Assigning
  // goal itself, not a sum, is what makes the exact comparison below dependable.
  yaw_ = std::abs(left) <= std::max(step, kBiteSnapAngle) ? goal : yaw_ + std::copysign(step, left);
  transform().setRotation(glm::angleAxis(glm::radians(yaw_), kUp));
  holdFacing(kBiteFacingHold);
  if (yaw_ != goal) return;
  // Cleared before bitePending(), which refuses to bite while turning_ is set. If the cool-down is
  // still running, the press stays kept for AttackWait().
  turning_ = false;
  prey_ = {};
  sweep();
  bitePending();
}

void AttackBehaviour::holdFacing(float seconds) {
  for (FollowCamera* camera : world().findObjectsOfType<FollowCamera>()) {
    if (camera->target.get() == &transform()) camera->holdTargetFacing(seconds);
  }
}

void AttackBehaviour::sweep() {
  hit = RaycastHit{};
  Physics* physics = world().service<Physics>();
  const Transform* from = raypoint.get();
  if (!physics || !from) return;
  const Collider* self = gameObject().getComponent<CharacterController>();
  const BiteResult bite =
      biteAhead(*physics, from->position(), transform().forward(), float(hitRange), self, kAttackSweepRadius);
  hit = bite.hit;
  // hit is already stored here, so lastHit() can report a collider that shielded the enemy
  // although nobody is hurt.
  if (!bite.target) return;
  for (const auto& c : bite.target->components()) {
    // Only the first component with the registered name takes the damage, as the loop returns
    // after it.
    if (c->typeInfo() && c->typeInfo()->name == kEnemyHealthType) {
      awards::noteBite(prefsOf(world()));
      c->callOperation(kEnemyDamageOp, attackDamage);
      if (const GameManager* gm = GameManager::Instance) family::noteBite(prefsOf(world()), gm->ID);
      return;
    }
  }
}

void AttackBehaviour::bitePending() {
  // bite() clears pending_ before it does anything else, so coming back here through a turn that
  // ends at once cannot bite again for the same press.
  if (pending_ && !attack && !turning_) bite();
}

void AttackBehaviour::AttackWait() {
  attack = false;
  bitePending();
}

}  // namespace bt
