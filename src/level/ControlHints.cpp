#include "level/ControlHints.h"

#include <glm/glm.hpp>

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "level/DeviceWording.h"

namespace bt {

void ControlHints::reflect(Reflector<ControlHints>& r) {
  r.field("hint", &ControlHints::hint)
      .field("actionButton", &ControlHints::actionButton)
      .field("walkHint", &ControlHints::walkHint)
      .field("walkHintPad", &ControlHints::walkHintPad)
      .field("walkHintTouch", &ControlHints::walkHintTouch)
      .field("actionHint", &ControlHints::actionHint)
      .field("actionHintPad", &ControlHints::actionHintPad)
      .field("actionHintTouch", &ControlHints::actionHintTouch)
      .field("biteHint", &ControlHints::biteHint)
      .field("biteHintPad", &ControlHints::biteHintPad)
      .field("biteHintTouch", &ControlHints::biteHintTouch)
      .field("biteHintRange", &ControlHints::biteHintRange);
}

const std::string& ControlHints::pick(const std::string& keys, const std::string& pad,
                                      const std::string& touch) const {
  return wordFor(world(), keys, pad, touch);
}

void ControlHints::update() {
  Text* text = hint.get();
  if (!text) return;
  GameManager* gm = GameManager::Instance;
  const bool playing = gm && gm->playerControlsLive();
  const GameObject* button = actionButton.get();
  const Transform* player = gm ? gm->Player.get() : nullptr;
  std::string shown;
  if (button && button->activeInHierarchy()) {
    shown = pick(actionHint, actionHintPad, actionHintTouch);
  } else if (playing) {
    const bool checkpoint = !world().objectsWithTag("Checkpoint").empty();
    bool enemyNear = false;
    for (GameObject* o : world().objectsWithTag("Enemy")) {
      if (player && glm::distance(o->transform().position(), player->position()) < biteHintRange) enemyNear = true;
    }
    // The first enemy met is where biting is taught.
    if (enemyNear) shown = pick(biteHint, biteHintPad, biteHintTouch);
    else if (checkpoint) shown = pick(walkHint, walkHintPad, walkHintTouch);
  }
  text->text = shown;
  // A backdrop on the same element only while there is something to read.
  if (auto* backdrop = text->gameObject().getComponent<Image>()) backdrop->color.a = shown.empty() ? 0.0f : 0.45f;
}

}  // namespace bt
