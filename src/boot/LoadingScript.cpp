#include "boot/LoadingScript.h"

#include <algorithm>

#include "ads/AdvertManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/view/SceneRenderer.h"

namespace bt {

void LoadingScript::reflect(Reflector<LoadingScript>& r) {
  r.field("loadingObj", &LoadingScript::loadingObj)
      .field("loadingFiller", &LoadingScript::loadingFiller)
      .field("sceneToLoad", &LoadingScript::sceneToLoad)
      .field("minimumSeconds", &LoadingScript::minimumSeconds);
}

void LoadingScript::start() {
  // The bar waits anyway: the next scene's draw states and text sizes get ready now.
  if (auto* view = world().service<SceneRenderer>()) view->warmUp();
  StartCoroutine(LoadAsync());
}

Routine LoadingScript::LoadAsync() {
  if (AdvertManager* m = AdvertManager::instance.get()) m->ShowLoadingBanner();
  operation_ = world().loadSceneAsync(sceneToLoad);
  operation_->allowSceneActivation = false;
  float shown = 0.0f;
  while (true) {
    if (operation_->isDone() && shown >= minimumSeconds) {
      log::info("loading is complete");
      operation_->allowSceneActivation = true;
      if (GameObject* o = loadingObj.get()) world().destroy(*o);
      co_return;
    }
    // A load that failed never finishes; the engine has logged why, and
    // waiting on for ever would only spin.
    if (operation_->failed()) co_return;
    // The bar follows the slower of the load and the time the screen stays up.
    const float held = minimumSeconds > 0.0f ? std::min(1.0f, shown / minimumSeconds) : 1.0f;
    if (GameObject* f = loadingFiller.get()) {
      if (Image* img = f->getComponent<Image>()) {
        img->setFillAmount(std::min(operation_->progress(), held));
        if (img->fillAmount() >= 0.9f) img->setFillAmount(1.0f);
      }
    }
    co_await NextFrame{};
    shown += world().time().unscaledDeltaTime;
  }
}

void LoadingScript::onDestroy() {
  if (AdvertManager* m = AdvertManager::instance.get()) m->HideLoadingBanner();
}

}  // namespace bt
