#include "boot/LoadingScript.h"

#include "ads/AdvertManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/view/SceneRenderer.h"

namespace bt {

void LoadingScript::reflect(Reflector<LoadingScript>& r) {
  r.field("loadingObj", &LoadingScript::loadingObj)
      .field("loadingFiller", &LoadingScript::loadingFiller)
      .field("sceneToLoad", &LoadingScript::sceneToLoad);
}

void LoadingScript::start() {
  // The bar waits anyway: the next scene's draw states and text sizes get ready now.
  if (auto* view = world().service<SceneRenderer>()) view->warmUp();
  StartCoroutine(LoadAsync());
}

Routine LoadingScript::LoadAsync() {
  if (AdvertManager* m = AdvertManager::instance.get()) m->ShowLoadingBanner();
  operation_ = world().loadSceneAsync(sceneToLoad);
  while (true) {
    if (operation_->isDone()) {
      log::info("loading is complete");
      if (GameObject* o = loadingObj.get()) world().destroy(*o);
      co_return;
    }
    // A load that failed never finishes; the engine has logged why, and
    // waiting on for ever would only spin.
    if (operation_->failed()) co_return;
    if (GameObject* f = loadingFiller.get()) {
      if (Image* img = f->getComponent<Image>()) {
        img->setFillAmount(operation_->progress());
        if (img->fillAmount() >= 0.9f) img->setFillAmount(1.0f);
      }
    }
    co_await NextFrame{};
  }
}

void LoadingScript::onDestroy() {
  if (AdvertManager* m = AdvertManager::instance.get()) m->HideLoadingBanner();
}

}  // namespace bt
