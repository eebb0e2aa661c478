/*
 * Gives dead bodies and effects a limited life and pushes bodies out from under the player. The
 * two timed components schedule their object's removal once, on enabling or awakening. The push
 * works each frame from horizontal distance alone, so a body's height never changes.
 */
#include "creatures/DeathBodies.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/Animation.h"
#include "platform/world/CharacterController.h"

#include <algorithm>

namespace bt {

void DeathAnimSpeed::onEnable() {
  Animation* a = gameObject().getComponent<Animation>();
  if (!a) a = gameObject().getComponentInChildren<Animation>(true);
  if (a) (*a)[kSlowDeathClip].speed = 0.3f;
  world().destroy(gameObject(), destroytime);
}

void KeepClearOfPlayer::update() {
  for (GameObject* o : world().objectsWithTag("Player")) {
    if (!o->activeInHierarchy()) continue;
    const auto* capsule = o->getComponent<CharacterController>();
    if (!capsule || !capsule->enabled()) continue;
    const Vec3 mine = transform().transformPoint(center);
    const Vec3 theirs = o->transform().transformPoint(capsule->center);
    // A body is flat on the ground: only a capsule standing over it, not one jumping high above, is in it.
    const float reach = std::max(capsule->height, 2.0f * capsule->radius);
    if (theirs.y - mine.y >= reach) continue;
    const float gap = radius + capsule->radius;
    Vec3 away{mine.x - theirs.x, 0.0f, mine.z - theirs.z};
    const float d = glm::length(away);
    if (d >= gap) continue;
    // With the centres almost on top of each other there is no direction to normalise, so +z is
    // used.
    away = d > 1e-4f ? away / d : Vec3(0.0f, 0.0f, 1.0f);
    // Moves by the overlap only: radii 0.5 and 0.3 at distance 0.6 give a slide of 0.2.
    transform().setPosition(transform().position() + away * (gap - d));
  }
}

void DestroyItSelf::awake() { world().destroy(gameObject(), Time); }

}  // namespace bt
