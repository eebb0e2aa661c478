#include "creatures/PlayerFind.h"

#include "creatures/EnemyAnimations.h"
#include "creatures/EnemyAttack.h"
#include "creatures/HealthBehaviour.h"
#include "platform/core/World.h"
#include "player/ModelAnimation.h"

namespace bt {

void PlayerFind::reflect(Reflector<PlayerFind>& r) {
  r.field("Player", &PlayerFind::Player)
      .field("mainModel", &PlayerFind::mainModel)
      .field("DetectDistance", &PlayerFind::DetectDistance)
      .field("MoveSpeed", &PlayerFind::MoveSpeed)
      .field("MaxDist", &PlayerFind::MaxDist)
      .field("MinDist", &PlayerFind::MinDist)
      .field("timer", &PlayerFind::timer)
      .field("AnimSpped", &PlayerFind::AnimSpped)
      .field("WaitForPlayer", &PlayerFind::WaitForPlayer);
}

void PlayerFind::start() {
  if (DetectDistance < MaxDist) DetectDistance = MaxDist + 2;
  hunting_ = WaitForPlayer <= 0.0f;
}

bool PlayerFind::stillWaiting(const Transform& hunted) {
  if (hunting_) return false;
  if (hunted.gameObject().compareTag("Player")) {
    hunting_ = true;
    return false;
  }
  for (GameObject* p : world().objectsWithTag("Player")) {
    if (p->activeInHierarchy() && glm::distance(p->transform().position(), hunted.position()) <= WaitForPlayer) {
      hunting_ = true;
    }
  }
  return !hunting_;
}

void PlayerFind::turnOnBiter() {
  const auto* health = gameObject().getComponent<HealthBehaviour>();
  if (WaitForPlayer <= 0.0f || !health) return;
  const float before = lastHealth_;
  lastHealth_ = health->health;
  if (before < 0.0f || health->health >= before) return;
  // A bite ends the wait as surely as the player's coming near.
  hunting_ = true;
  for (GameObject* p : world().objectsWithTag("Player")) {
    if (p->activeInHierarchy()) {
      Player = p->transform().ref();
      return;
    }
  }
}

void PlayerFind::update() {
  if (!pace_.due(*this, Player.get())) return;
  steering_.setStepTime(pace_.stepTime());
  turnOnBiter();
  const Transform* player = Player.get();
  if (!player) return;
  chase(*player);
  steering_.keepOut(*this);
}

void PlayerFind::chase(const Transform& player) {
  const EnemyAnimations* clips = gameObject().getComponent<EnemyAnimations>();
  using creatures::clipName;
  if (stillWaiting(player)) {
    creatures::crossFade(mainModel, clipName(clips, &EnemyAnimations::idle));
    steering_.stand(*this);
    return;
  }

  const float dt = pace_.stepTime();
  const Vec3 target = player.position();
  const Vec3 toPlayer = target - transform().position();
  const float d = glm::length(toPlayer);
  sinceBite_ += dt;
  EnemyAttack* attack = gameObject().getComponent<EnemyAttack>();
  // A bite once begun is seen through where it was aimed: that is what lets a
  // person read it and step aside. The pause between bites runs on meanwhile.
  if (attack && attack->windingUp()) {
    timer += dt;
    steering_.stand(*this);
    return;
  }
  if (d >= float(DetectDistance)) creatures::crossFade(mainModel, clipName(clips, &EnemyAnimations::idle));
  if (d > float(DetectDistance)) {
    steering_.stand(*this);
    return;
  }

  if (d > float(MinDist)) {
    // Heading for the ring at bite reach rather than the prey's middle keeps the
    // pack round it, not on it, when it stands above them.
    const Vec3 goal = creatures::ringPoint(target, transform().position(), kRingReach * float(MinDist));
    // The last stretch goes straight: the crowd would halt short of the ring and
    // leave the enemy standing beside its prey without ever biting.
    const Vec3 moved = d < float(MinDist) + kLastStretch ? steering_.closeIn(*this, goal, float(MoveSpeed))
                                                         : steering_.walk(*this, goal, float(MoveSpeed));
    creatures::faceFlat(transform(), glm::length(moved) > 1e-4f ? moved : toPlayer);
    const std::string& run = clipName(clips, &EnemyAnimations::run);
    creatures::crossFade(mainModel, run);
    if (AnimSpped && !run.empty()) {
      if (Animation* a = animationOf(mainModel)) (*a)[run].speed = 2.0f;
    }
    return;
  }
  steering_.stand(*this);
  creatures::faceFlat(transform(), toPlayer);
  // The timer keeps its value when the player steps out: the next approach bites sooner.
  timer += dt;
  if (!attack || timer <= attack->attackwait) {
    // Wait in the idle rather than in the bite's last frame: the fade ends as the bite does, so the
    // two blend instead of the idle growing out of a finished clip's pose.
    const Animation* a = animationOf(mainModel);
    const float fade = a ? a->defaultFade : 0.0f;
    if (sinceBite_ + fade >= biteClipLength(clips)) {
      creatures::crossFade(mainModel, clipName(clips, &EnemyAnimations::idle));
    }
    return;
  }
  timer = 0.0f;
  sinceBite_ = 0.0f;
  attack->f_Attack();
}

// Returns 0 when there is no model, name or clip, which lets the idle start at once in update.
float PlayerFind::biteClipLength(const EnemyAnimations* clips) {
  const std::string& bite = creatures::clipName(clips, &EnemyAnimations::attack);
  Animation* a = animationOf(mainModel);
  if (!a || bite.empty() || !a->HasClip(bite)) return 0.0f;
  return (*a)[bite].length();
}

void PlayerFind::onDisable() { steering_.release(); }

}  // namespace bt
