#include "level/ControlHints.h"

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void ControlHints::reflect(Reflector<ControlHints>& r) {
  r.field("hint", &ControlHints::hint)
      .field("actionButton", &ControlHints::actionButton)
      .field("walkHint", &ControlHints::walkHint)
      .field("actionHint", &ControlHints::actionHint);
}

void ControlHints::update() {
  Text* text = hint.get();
  if (!text) return;
  GameManager* gm = GameManager::Instance;
  const bool playing = gm && !gm->StartScene && !(gm->InfoBox && gm->InfoBox->gameObject().activeInHierarchy()) &&
                       gm->Joystick && gm->Joystick->activeInHierarchy();
  const GameObject* button = actionButton.get();
  std::string shown;
  if (button && button->activeInHierarchy()) {
    shown = actionHint;
  } else if (playing) {
    for (GameObject* o : world().objects()) {
      if (o->activeInHierarchy() && o->compareTag("Checkpoint")) {
        shown = walkHint;
        break;
      }
    }
  }
  text->text = shown;
  // A backdrop on the same element only while there is something to read.
  if (auto* backdrop = text->gameObject().getComponent<Image>()) backdrop->color.a = shown.empty() ? 0.0f : 0.45f;
}

}  // namespace bt
