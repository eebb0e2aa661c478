/*
 * Shows a loading panel for a set time, fills its bar, and then calls back. ShowPanel() starts one
 * timer for the whole span; partway through, that timer starts a second one through StartFiller(),
 * which moves the bar. The timers' callbacks hold a Ref to the component and test it before use,
 * since it may be gone when they fire.
 */
#include "boot/AdLoad.h"

#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"

namespace bt {

Ref<AdLoad> AdLoad::_instance;

void AdLoad::reflect(Reflector<AdLoad>& r) {
  r.field("timeBeforeLoad", &AdLoad::timeBeforeLoad)
      .field("LoadingTime", &AdLoad::LoadingTime)
      .field("timeafterLoad", &AdLoad::timeafterLoad)
      .field("loadingCanvas", &AdLoad::loadingCanvas)
      .field("loadingFiller", &AdLoad::loadingFiller);
}

void AdLoad::setCanvasShown(bool on) {
  if (Canvas* c = loadingCanvas.get()) c->gameObject().setActive(on);
}

void AdLoad::awake() {
  AdLoad* previous = _instance.get();
  // The newest instance wins: the older one's object is destroyed, and this one is kept across
  // scene loads.
  if (previous && previous != this) world().destroy(previous->gameObject());
  world().dontDestroyOnLoad(gameObject());
  _instance = ref<AdLoad>();
  setCanvasShown(false);
}

void AdLoad::ShowPanel(std::function<void()> onComplete, bool SceneShift) {
  if (Image* f = loadingFiller.get()) f->setFillAmount(0.0f);
  setCanvasShown(true);
  Ref<AdLoad> self = ref<AdLoad>();
  // With times of 1, 3 and 1 seconds the timer lasts 5: the bar starts at 1 and is full at about
  // 4, and onComplete runs at 5.
  auto timer = std::make_shared<Timer>(timeBeforeLoad + LoadingTime + timeafterLoad,
                                       [self, onComplete = std::move(onComplete), SceneShift] {
                                         if (onComplete) onComplete();
                                         // With SceneShift true the panel stays up after
                                         // onComplete.
                                         if (!SceneShift) {
                                           if (AdLoad* p = self.get()) p->setCanvasShown(false);
                                         }
                                       });
  timer->AddCallback(std::make_shared<TimedCallback>(timeBeforeLoad, [self] {
    if (AdLoad* p = self.get()) p->StartFiller();
  }));
  timer->SetOwner(&gameObject());
  TimersManager::Add(world(), timer);
}

void AdLoad::StartFiller() {
  Ref<AdLoad> self = ref<AdLoad>();
  auto filler = std::make_shared<Timer>(LoadingTime, nullptr);
  filler->AddOnUpdateAction([self](float passed) {
    if (AdLoad* p = self.get()) p->SetFiller(passed);
  });
  filler->SetOwner(&gameObject());
  TimersManager::Add(world(), filler);
}

void AdLoad::SetFiller(float passedTime) {
  // A zero fill time shows a full bar rather than dividing by zero.
  const float f = LoadingTime > 0.0f ? passedTime / LoadingTime : 1.0f;
  if (Image* img = loadingFiller.get()) img->setFillAmount(f);
}

}  // namespace bt
