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
  const float d = glm::distance(transform().position(), target);
  if (d >= DetectDistance) DetectDistance += kFollowRangeStep;
  if (d > DetectDistance) return;

  const std::string& idle = clipName(clips, &EnemyAnimations::idle);
  creatures::crossFade(mainModel, idle);
  transform().lookAt(target);
  if (d < float(MinDist)) {
    creatures::crossFade(mainModel, idle);
    return;
  }
  transform().setPosition(transform().position() + transform().forward() * (float(MoveSpeed) * world().deltaTime()));
  // A hard play ends the idle blend begun above; a run already playing carries on.
  const std::string& run = clipName(clips, &EnemyAnimations::run);
  if (Animation* a = animationOf(mainModel); a && !run.empty()) a->Play(run);
}

}  // namespace bt
