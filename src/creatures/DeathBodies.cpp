/*
 * Both components hand their object to the world's delayed destroy; the death body first slows its
 * clip to 0.3, so 1 s of it lasts about 3.3 s.
 */
#include "creatures/DeathBodies.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/Animation.h"

namespace bt {

void DeathAnimSpeed::onEnable() {
  Animation* a = gameObject().getComponent<Animation>();
  if (!a) a = gameObject().getComponentInChildren<Animation>(true);
  if (a) (*a)[kSlowDeathClip].speed = 0.3f;
  world().destroy(gameObject(), destroytime);
}

void DestroyItSelf::awake() { world().destroy(gameObject(), Time); }

}  // namespace bt
