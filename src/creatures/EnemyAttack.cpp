/*
 * Runs an enemy's bite in two stages, a wind-up and a landing. f_Attack() starts the animation,
 * sound and caption and notes the time; update() waits until windUp has passed and calls land(),
 * which casts one ray and damages what it meets. The target is chosen at landing, so one that has
 * moved out of the ray by then is not hurt.
 */
#include "creatures/EnemyAttack.h"

#include "creatures/EnemyAnimations.h"
#include "creatures/PlayerFind.h"
#include "level/Captions.h"
#include "level/PrefKeys.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/AudioSource.h"
#include "platform/world/CharacterController.h"
#include "player/PlayerHealthBehaviour.h"

namespace bt {

void EnemyAttack::reflect(Reflector<EnemyAttack>& r) {
  r.field("hitRange", &EnemyAttack::hitRange)
      .field("AttackSound", &EnemyAttack::AttackSound)
      .field("WindUpSound", &EnemyAttack::WindUpSound)
      .field("attackwait", &EnemyAttack::attackwait)
      .field("windUp", &EnemyAttack::windUp)
      .field("attackDamage", &EnemyAttack::attackDamage)
      .field("mainModel", &EnemyAttack::mainModel)
      .op("f_Attack", &EnemyAttack::f_Attack);
}

Vec3 EnemyAttack::biteDirection(const Vec3& origin) {
  Vec3 forward = transform().forward();
  forward.y = 0.0f;
  // A forward pointing straight up or down leaves nothing to normalise once flattened.
  if (glm::length(forward) < 1e-5f) return transform().forward();
  forward = glm::normalize(forward);
  // The enemy stays upright on a slope; its bite still reaches down or up to the
  // middle of the one it hunts when that one stands in front of it.
  const auto* find = gameObject().getComponent<PlayerFind>();
  const Transform* prey = find ? find->Player.get() : nullptr;
  if (!prey) return forward;
  const Vec3 to = prey->position() + Vec3(0.0f, kEnemyRayHeight, 0.0f) - origin;
  const float ahead = glm::dot(Vec3(to.x, 0.0f, to.z), forward);
  // Prey behind, nearly level with the enemy or too far to the side gets the flat bite; otherwise
  // only the pitch is adjusted, never the heading. Prey 2 ahead and 1 lower tilts the ray down by
  // about 27 degrees.
  if (ahead < 0.1f || glm::length(Vec3(to.x, 0.0f, to.z)) > ahead * kBiteAimSlack) return forward;
  return glm::normalize(forward * ahead + Vec3(0.0f, to.y, 0.0f));
}

void EnemyAttack::play(const AudioClip& clip) {
  // The Sound key counts as on at 0; any other value mutes.
  if (!clip || prefsOf(world()).getInt(keys::Sound) != 0) return;
  if (auto* source = gameObject().getComponent<AudioSource>()) source->PlayOneShot(clip, 1.0f);
}

void EnemyAttack::f_Attack() {
  // Calls during a wind-up are dropped, so they neither restart the clock nor queue a second bite.
  if (windingUp_) return;
  creatures::crossFade(mainModel,
                       creatures::clipName(gameObject().getComponent<EnemyAnimations>(), &EnemyAnimations::attack));
  play(WindUpSound);
  if (WindUpSound) {
    const std::string who(captions::creatureName(gameObject().name()));
    captions::say(world(), who + " hissing", transform().position());
  }
  windingUp_ = true;
  startedAt_ = world().time().time;
  if (windUp <= 0.0f) land();
}

void EnemyAttack::update() {
  // A hair of slack: frame times summed in doubles may fall just short of the wind-up.
  if (windingUp_ && world().time().time - startedAt_ >= double(windUp) - 1e-4) land();
}

void EnemyAttack::land() {
  // Cleared before the early returns below, so a bite that misses still lets the next attack
  // begin.
  windingUp_ = false;
  hit = RaycastHit{};
  Physics* physics = world().service<Physics>();
  if (!physics) return;
  // The enemy's own capsule is not a target.
  const Collider* self = gameObject().getComponent<CharacterController>();
  if (!self) self = gameObject().getComponent<Collider>();
  const Vec3 origin = transform().position() + Vec3(0.0f, kEnemyRayHeight, 0.0f);
  if (!physics->Raycast(origin, biteDirection(origin), hit, float(hitRange), self, kNoLevelGeometry)) return;
  GameObject* target = hit.gameObject;
  // The ray stops at its first hit, so an untagged object in front of the player absorbs the bite,
  // with no damage and no AttackSound.
  if (!target || !(target->compareTag("Player") || target->compareTag("Ally"))) return;

  if (auto* health = target->getComponentInParent<PlayerHealthBehaviour>()) {
    health->TakeDamage(attackDamage);
  } else {
    log::warning("object '" + target->name() + "' is tagged " + target->tag() + " but has no PlayerHealthBehaviour");
  }
  play(AttackSound);
}

}  // namespace bt
