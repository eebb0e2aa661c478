#pragma once
// Hides the ad-wait panel's canvas when its scene starts, for a scene change
// that left it showing.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class CheckActiveLoading : public Component {
 public:
  Ref<GameObject> LoadingCanvas;

  static void reflect(Reflector<CheckActiveLoading>& r) {
    r.field("LoadingCanvas", &CheckActiveLoading::LoadingCanvas);
  }

 protected:
  void start() override;
};

}  // namespace bt
