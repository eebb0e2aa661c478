#pragma once
// Game services beyond the engine core (ads, analytics, physics, audio...):
// each area installs its own into the world here and removes it on shutdown.

#include <functional>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/World.h"

namespace bt {

struct ServiceContext {
  World& world;
  const Options& options;
  std::filesystem::path dataDir;
  std::filesystem::path assetDir;
  // Things to release after the world is gone, last first.
  std::vector<std::shared_ptr<void>> keepAlive;
};

// Called once at start-up, before the first scene loads. Each area adds a line.
void installServices(ServiceContext& ctx);

}  // namespace bt
