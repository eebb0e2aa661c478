#pragma once
// The splash loading bar: fills over LoadingTime, asks for the app-open ad
// after 9 seconds (a delayed call that dies with the scene) and loads
// Scenetoload once the bar is full.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class LoadingBeforeMenu : public Component {
 public:
  Ref<Image> loadingBar;
  float LoadingTime = 0.0f;
  std::string Scenetoload;

  void AppOpen();
  bool loadRequested() const { return LoadingBool; }

  static void reflect(Reflector<LoadingBeforeMenu>& r);

 protected:
  void start() override;
  void update() override;

 private:
  bool LoadingBool = false;
};

}  // namespace bt
