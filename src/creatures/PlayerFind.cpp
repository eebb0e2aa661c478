#include "creatures/PlayerFind.h"

#include "creatures/EnemyAnimations.h"
#include "creatures/EnemyAttack.h"
#include "platform/core/World.h"

namespace bt {

void PlayerFind::reflect(Reflector<PlayerFind>& r) {
  r.field("Player", &PlayerFind::Player)
      .field("mainModel", &PlayerFind::mainModel)
      .field("DetectDistance", &PlayerFind::DetectDistance)
      .field("MoveSpeed", &PlayerFind::MoveSpeed)
      .field("MaxDist", &PlayerFind::MaxDist)
      .field("MinDist", &PlayerFind::MinDist)
      .field("timer", &PlayerFind::timer)
      .field("AnimSpped", &PlayerFind::AnimSpped);
}

void PlayerFind::start() {
  if (DetectDistance < MaxDist) DetectDistance = MaxDist + 2;
}

void PlayerFind::update() {
  const Transform* player = Player.get();
  if (!player) return;
  const EnemyAnimations* clips = gameObject().getComponent<EnemyAnimations>();
  using creatures::clipName;

  const float dt = world().deltaTime();
  const Vec3 target = player->position();
  const float d = glm::distance(transform().position(), target);
  if (d >= float(DetectDistance)) creatures::crossFade(mainModel, clipName(clips, &EnemyAnimations::idle));
  if (d > float(DetectDistance)) return;

  transform().lookAt(target);
  if (d > float(MinDist)) {
    transform().setPosition(transform().position() + transform().forward() * (float(MoveSpeed) * dt));
    const std::string& run = clipName(clips, &EnemyAnimations::run);
    creatures::crossFade(mainModel, run);
    if (AnimSpped && !run.empty()) {
      if (Animation* a = animationOf(mainModel)) (*a)[run].speed = 2.0f;
    }
    return;
  }
  // The timer keeps its value when the player steps out: the next approach bites sooner.
  timer += dt;
  EnemyAttack* attack = gameObject().getComponent<EnemyAttack>();
  if (!attack || timer <= attack->attackwait) return;
  timer = 0.0f;
  creatures::crossFade(mainModel, clipName(clips, &EnemyAnimations::attack));
  attack->f_Attack();
}

}  // namespace bt
