#pragma once
// The asynchronous loader between menu and game: swaps the small banner for
// the loading banner, loads sceneToLoad in the background with a progress bar
// (shown full from 0.9 on), and swaps the banners back when its scene goes.
// The screen stays up for at least minimumSeconds (real time), so it never
// flashes by; the load runs meanwhile, so a slow load adds nothing to it.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace bt {

class LoadingScript : public Component {
 public:
  Ref<GameObject> loadingObj;
  Ref<GameObject> loadingFiller;
  std::string sceneToLoad;
  float minimumSeconds = 0.8f;

  // The running load (null before the start).
  const std::shared_ptr<AsyncLoad>& operation() const { return operation_; }

  static void reflect(Reflector<LoadingScript>& r);

 protected:
  void start() override;
  void onDestroy() override;

 private:
  Routine LoadAsync();
  std::shared_ptr<AsyncLoad> operation_;
};

}  // namespace bt
