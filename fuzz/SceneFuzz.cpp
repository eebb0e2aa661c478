// The scene and prefab loader on any bytes: parse, then stage as a scene and
// as a prefab. Errors are fine; a crash, a leak or undefined behaviour is not.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/scene/WorldKit.h"
#include "platform/terrain/Scatter.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/WorldServices.h"

namespace {
bt::TypeRegistry& types() {
  static bt::TypeRegistry t = [] {
    bt::TypeRegistry r;
    bt::registerUiComponents(r);
    bt::registerKitComponents(r);
    bt::registerWorldComponents(r);
    bt::registerTerrainComponents(r);
    return r;
  }();
  return t;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bt::log::setSink([](bt::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* assets = std::getenv("BT_ASSET_DIR");
  static bt::World world(bt::WorldSettings{assets ? assets : BT_FUZZ_ASSET_DIR, &types()});
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bt::ParsedBlueprint parsed = bt::parseBlueprint(text, "fuzz.json");
  if (!parsed.blueprint) return 0;
  { const bt::StagedObjects scene = bt::stageScene(world, *parsed.blueprint); }
  { const bt::StagedObjects prefab = bt::stagePrefab(world, *parsed.blueprint, nullptr); }
  return 0;
}
