/*
 * Connects the boot scene's two loading screens to the ad manager. awake publishes this object as
 * the current boot screens, and start asks the manager to check the game status. The show and hide
 * methods only toggle the objects set in the scene.
 */
#include "boot/GameLoad.h"

#include "ads/AdvertManager.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

Ref<GameLoad> GameLoad::Instance;

void GameLoad::reflect(Reflector<GameLoad>& r) {
  r.field("ConsentLoadingScreen", &GameLoad::ConsentLoadingScreen)
      .field("SplashLoadingScreen", &GameLoad::SplashLoadingScreen)
      .op("ShowConsentLoading", &GameLoad::ShowConsentLoading)
      .op("ShowSplashLoading", &GameLoad::ShowSplashLoading)
      .op("HideConsentLoading", &GameLoad::HideConsentLoading);
}

void GameLoad::awake() {
  Instance = ref<GameLoad>();
  // Done in awake so that the screens are in place before start calls the manager.
  BootScreens::setCurrent(ref<Component>(), this);
}

void GameLoad::start() {
  world().setTimeScale(1.0f);
  if (AdvertManager* m = AdvertManager::instance.get()) {
    m->CheckGameStatus();
  } else {
    log::error("GameLoad: no ad manager in the boot scene; the boot cannot go on");
  }
}

void GameLoad::ShowConsentLoading() {
  if (GameObject* o = ConsentLoadingScreen.get()) o->setActive(true);
}
// Leaves the consent screen as it is; hiding that takes its own call.
void GameLoad::ShowSplashLoading() {
  if (GameObject* o = SplashLoadingScreen.get()) o->setActive(true);
}
void GameLoad::HideConsentLoading() {
  if (GameObject* o = ConsentLoadingScreen.get()) o->setActive(false);
}

}  // namespace bt
