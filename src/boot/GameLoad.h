#pragma once
// The boot screen controller: starts the consent and ads start-up of the ad
// manager and switches between the consent loading screen and the splash
// loading screen (both start switched off in the scene).

#include "ads/BootScreens.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class GameLoad : public Component, public BootScreens {
 public:
  static Ref<GameLoad> Instance;
  Ref<GameObject> ConsentLoadingScreen;
  Ref<GameObject> SplashLoadingScreen;

  void ShowConsentLoading() override;
  void ShowSplashLoading() override;
  void HideConsentLoading() override;

  static void reflect(Reflector<GameLoad>& r);

 protected:
  void awake() override;
  void start() override;
};

}  // namespace bt
