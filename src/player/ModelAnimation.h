#pragma once
// The animation player of a character's visible model. The player components
// name their clips and play them on whichever model is current, so they look
// the player up each time rather than keeping it.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/world/Animation.h"

namespace bt {

// The Animation on the model object or below it; null when there is none.
inline Animation* animationOf(const Ref<GameObject>& model) {
  GameObject* o = model.get();
  if (!o) return nullptr;
  if (auto* a = o->getComponent<Animation>()) return a;
  return o->getComponentInChildren<Animation>(true);
}

}  // namespace bt
