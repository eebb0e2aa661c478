#include "boot/LoadingBeforeMenu.h"

#include "ads/AdvertManager.h"
#include "platform/core/World.h"
#include "platform/view/SceneRenderer.h"

namespace bt {

void LoadingBeforeMenu::reflect(Reflector<LoadingBeforeMenu>& r) {
  r.field("loadingBar", &LoadingBeforeMenu::loadingBar)
      .field("LoadingTime", &LoadingBeforeMenu::LoadingTime)
      .field("Scenetoload", &LoadingBeforeMenu::Scenetoload)
      .op("AppOpen", &LoadingBeforeMenu::AppOpen);
}

void LoadingBeforeMenu::start() {
  // The splash bar waits anyway: the menu's draw states and text sizes get ready now.
  if (auto* view = world().service<SceneRenderer>()) view->warmUp();
  world().setTimeScale(1.0f);
  Invoke("AppOpen", 9.0f);
  LoadingBool = false;
}

void LoadingBeforeMenu::update() {
  Image* bar = loadingBar.get();
  if (!bar) return;
  if (bar->fillAmount() != 1.0f && !LoadingBool) {
    // A zero fill time means "full at once" rather than a division by zero.
    const float step = LoadingTime > 0.0f ? world().deltaTime() / LoadingTime : 1.0f;
    bar->setFillAmount(bar->fillAmount() + step);
  }
  if (bar->fillAmount() == 1.0f && !LoadingBool) {
    world().loadScene(Scenetoload);
    LoadingBool = true;
  }
}

void LoadingBeforeMenu::AppOpen() {
  if (AdvertManager* m = AdvertManager::instance.get()) m->ShowAppOpenAd();
}

}  // namespace bt
