#include "level/GameManager.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace bt {

// ---------------------------------------------------------------- the HUD's visibility

bool GameManager::hudShown() const {
  if (StartScene || !controlGiven_) return false;
  const Canvas* buttons = ButonsCanvas.get();
  if (buttons && !buttons->gameObject().activeInHierarchy()) return false;
  return !panelUp();
}

void GameManager::applyHudVisibility() {
  // The canvases' own switch, apart from the objects' active state that the level's
  // steps set: hiding under a panel leaves what they chose to show untouched.
  const bool on = hudShown();
  for (const Ref<Canvas>& ref : HudCanvases) {
    if (Canvas* c = ref.get(); c && c->enabled() != on) c->setEnabled(on);
  }
}

// After every update of the frame: a panel opened in it hides the HUD in the frame it opens.
void GameManager::lateUpdate() { applyHudVisibility(); }

}  // namespace bt
