#pragma once
// The ad-wait panel: a canvas with a progress bar shown for a few seconds
// around an advertisement moment, after which the caller's completion runs.
// It survives scene changes; the newest panel replaces an older one.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

class AdLoad : public Component {
 public:
  float timeBeforeLoad = 1.0f;
  float LoadingTime = 1.0f;
  float timeafterLoad = 1.0f;
  Ref<Canvas> loadingCanvas;
  Ref<Image> loadingFiller;
  static Ref<AdLoad> _instance;

  static AdLoad* Instance() { return _instance.get(); }

  // Shows the panel, then runs onComplete when its time is over. With SceneShift
  // the panel stays up afterwards (the next scene hides it).
  void ShowPanel(std::function<void()> onComplete, bool SceneShift);

  static void reflect(Reflector<AdLoad>& r);

 protected:
  void awake() override;

 private:
  void StartFiller();
  void SetFiller(float passedTime);
  void setCanvasShown(bool on);
};

}  // namespace bt
