/*
 * On scene start, switches off LoadingCanvas, or the panel's first child when that is unset;
 * without a panel it does nothing at all.
 */
#include "boot/CheckActiveLoading.h"

#include "boot/AdLoad.h"
#include "platform/core/World.h"
#include "platform/ui/Graphics.h"

namespace bt {

void CheckActiveLoading::start() {
  AdLoad* panel = AdLoad::Instance();
  if (!panel) return;
  if (!LoadingCanvas) {
    const auto& children = panel->gameObject().transform().children();
    if (children.empty()) return;
    LoadingCanvas = children.front()->gameObject().ref();
  }
  if (GameObject* o = LoadingCanvas.get()) o->setActive(false);
}

}  // namespace bt
