#pragma once
// A world for tests of the level's HUD pieces: the UI, kit and level components
// and a UI system, with the test's own preference store.
#include <memory>

#include "level/Register.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiSystem.h"

namespace bt::test {

struct LevelUiWorld {
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;

  // `alsoRegister` adds component kinds beyond those before the world is made.
  explicit LevelUiWorld(PrefStore& prefs, void (*alsoRegister)(TypeRegistry&) = nullptr) {
    registerUiComponents(types);
    registerKitComponents(types);
    if (alsoRegister) alsoRegister(types);
    registerLevelComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    world->setService<PrefStore>(&prefs);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
  }
  // The scene's components go before the UI system they may still call on.
  ~LevelUiWorld() { world.reset(); }

  // The scenes a level's panels lead to, so that leaving the level is not an error.
  void registerMenuScenes() {
    for (const char* name : {"MainScene", "Loading", "LevelSelector"}) world->registerScene(name, "none.json");
  }
  void seconds(double s) {
    for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) world->step(1.0 / 60.0);
  }
};

// Its own store for a fixture, made before the world that uses it.
struct OwnPrefs {
  MemoryPrefStore prefs;
};

}  // namespace bt::test
