#pragma once
// The game's real scenes with its services, over an in-memory store and a
// temporary data folder: what the front-end tests drive with taps and frames.
// A fixture derives from a gtest fixture and from this.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/Services.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace bt::test {

inline std::filesystem::path testAssets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

struct ServicedWorld {
  TypeRegistry types;
  MemoryPrefStore prefs;
  ScreenInfo screen;
  NullAudioDevice audio;
  Options options;
  TempDir dataTemp;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<ServiceContext> services;

  explicit ServicedWorld(std::string_view tempPrefix) : dataTemp(tempPrefix) {
    registerAllComponents(types);
    options.headless = true;
    start();
  }
  ~ServicedWorld() { stop(); }
  ServicedWorld(const ServicedWorld&) = delete;
  ServicedWorld& operator=(const ServicedWorld&) = delete;

  // Steps the world n frames of 1/60 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0 / 60.0);
  }
  // The first object of that name, shown or not; null when there is none.
  GameObject* byName(const std::string& name) const {
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return o;
    }
    return nullptr;
  }

  // The game closed and opened again: a new world and services, the same saved store.
  void restart() {
    stop();
    start();
  }

 private:
  void start() {
    world = std::make_unique<World>(WorldSettings{testAssets(), &types});
    world->setService<PrefStore>(&prefs);
    world->setService<ScreenInfo>(&screen);
    world->setService<IAudioDevice>(&audio);
    ui = std::make_unique<UiSystem>(*world);
    world->setService<UiSystem>(ui.get());
    services = std::make_unique<ServiceContext>(ServiceContext{*world, options, dataTemp.path(), testAssets(), {}});
    installServices(*services);
    EXPECT_TRUE(world->loadSceneTable("scenes/scenes.json"));
  }
  // The world goes before the services it holds pointers to.
  void stop() {
    world.reset();
    if (services) {
      while (!services->keepAlive.empty()) services->keepAlive.pop_back();
    }
  }
};

}  // namespace bt::test
