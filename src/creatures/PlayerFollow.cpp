#include "creatures/PlayerFollow.h"

#include "creatures/EnemyAnimations.h"
#include "platform/core/World.h"

namespace bt {

void PlayerFollow::reflect(Reflector<PlayerFollow>& r) {
  r.field("Player", &PlayerFollow::Player)
      .field("mainModel", &PlayerFollow::mainModel)
      .field("MoveSpeed", &PlayerFollow::MoveSpeed)
      .field("MinDist", &PlayerFollow::MinDist)
      .field("DetectDistance", &PlayerFollow::DetectDistance);
}

void PlayerFollow::update() {
  const Transform* player = Player.get();
  if (!player) return;
  const EnemyAnimations* clips = gameObject().getComponent<EnemyAnimations>();
  using creatures::clipName;

  const Vec3 target = player->position();
  const Vec3 toPlayer = target - transform().position();
  const float d = glm::length(toPlayer);
  if (d >= DetectDistance) DetectDistance += kFollowRangeStep;
  if (d > DetectDistance) {
    steering_.stand(*this);
    return;
  }

  const std::string& idle = clipName(clips, &EnemyAnimations::idle);
  creatures::crossFade(mainModel, idle);
  if (d < float(MinDist)) {
    steering_.stand(*this);
    creatures::faceFlat(transform(), toPlayer);
    creatures::crossFade(mainModel, idle);
    return;
  }
  const Vec3 moved = steering_.walk(*this, target, float(MoveSpeed));
  creatures::faceFlat(transform(), glm::length(moved) > 1e-4f ? moved : toPlayer);
  // A hard play ends the idle blend begun above; a run already playing carries on.
  const std::string& run = clipName(clips, &EnemyAnimations::run);
  if (Animation* a = animationOf(mainModel); a && !run.empty()) a->Play(run);
}

void PlayerFollow::onDisable() { steering_.release(); }

}  // namespace bt
