#pragma once
// Prepares the analytics service once per start of its scene. The level
// events themselves are logged by the level controller through
// AnalyticsService::logEvent (EventLevelStart / EventLevelUp + the level ID).

#include <atomic>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class Analytics : public Component {
 public:
  // Written by the dependency answer, which may come on another thread.
  static std::atomic<bool> isAnalyticsReady;

  static void reflect(Reflector<Analytics>&) {}

 protected:
  void start() override;
};

}  // namespace bt
