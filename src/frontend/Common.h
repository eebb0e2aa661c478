#pragma once
// Small helpers the front-end components share.

#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/AudioSource.h"

namespace bt::frontend {

// Switches a scene-set object; an absent one is skipped.
inline void setShown(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
template <class C>
inline void setShown(const Ref<C>& c, bool on) {
  if (C* p = c.get()) p->gameObject().setActive(on);
}
template <class C>
inline bool shownInScene(const Ref<C>& c) {
  if constexpr (std::is_same_v<C, GameObject>) {
    const GameObject* g = c.get();
    return g && g->activeInHierarchy();
  } else {
    const C* p = c.get();
    return p && p->gameObject().activeInHierarchy();
  }
}

// A one-shot on the object's own audio source, only while "sound" holds 0.
inline void playIfSoundOn(Component& owner, const AudioClip& clip, float volume) {
  if (prefsOf(owner.world()).getInt(keys::Sound) != 0) return;
  if (auto* source = owner.gameObject().getComponent<AudioSource>()) source->PlayOneShot(clip, volume);
}

}  // namespace bt::frontend
