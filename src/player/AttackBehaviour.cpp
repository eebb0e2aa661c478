#include "player/AttackBehaviour.h"

#include "level/PrefKeys.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/scene/AudioSource.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"

namespace bt {

void AttackBehaviour::reflect(Reflector<AttackBehaviour>& r) {
  r.field("hitRange", &AttackBehaviour::hitRange)
      .field("attack", &AttackBehaviour::attack)
      .field("attackwait", &AttackBehaviour::attackwait)
      .field("attackDamage", &AttackBehaviour::attackDamage)
      .field("Attacksound", &AttackBehaviour::Attacksound)
      .field("raypoint", &AttackBehaviour::raypoint)
      .op("AttackWait", &AttackBehaviour::AttackWait);
}

void AttackBehaviour::update() {
  const InputKit* input = world().service<InputKit>();
  if (!input || !input->GetButtonDown(input::kFire1) || attack) return;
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
  Attack();
}

void AttackBehaviour::Attack() {
  attack = true;
  Invoke("AttackWait", attackwait);

  hit = RaycastHit{};
  Physics* physics = world().service<Physics>();
  const Transform* from = raypoint.get();
  if (!physics || !from) return;
  const Collider* self = gameObject().getComponent<CharacterController>();
  // The sweep starts overlapping the ground, so level geometry is left out.
  if (!physics->SphereCast(from->position(), kAttackSweepRadius, transform().forward(), hit, float(hitRange), self,
                           kNoLevelGeometry)) {
    return;
  }
  // Whatever the sweep meets first decides: an ally or a tree in front shields the enemy.
  if (!hit.gameObject || !hit.gameObject->compareTag("Enemy")) return;
  for (const auto& c : hit.gameObject->components()) {
    if (c->typeInfo() && c->typeInfo()->name == kEnemyHealthType) {
      c->callOperation(kEnemyDamageOp, attackDamage);
      return;
    }
  }
}

void AttackBehaviour::AttackWait() { attack = false; }

}  // namespace bt
