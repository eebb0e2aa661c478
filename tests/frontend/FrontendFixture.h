#pragma once
// A world with the front-end types, a memory preference store, a recording
// link opener and audio device, the input kit, a manual clock, and scene
// names that load an empty scene, so a test sees which scene was asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "boot/Register.h"
#include "frontend/Register.h"
#include "level/PrefKeys.h"
#include "level/Register.h"
#include "missions/Register.h"
#include "ads/Register.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/services/Clock.h"
#include "platform/system/LinkOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/WorldServices.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {

// A local calendar day at noon, so the day of the year is the same in any time zone.
inline Clock::TimePoint localDay(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct FrontWorld : ::testing::Test {
  TypeRegistry types;
  MemoryPrefStore prefs;
  RecordingLinkOpener links;
  NullAudioDevice audio;
  ManualClock clock{localDay(2026, 3, 10)};
  TempDir assetDir{"bt-frontend"};
  std::filesystem::path assets = assetDir.path();
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<InputKit> input;
  LogCapture logs;

  FrontWorld() {
    registerUiComponents(types);
    registerBootComponents(types);
    registerAdsComponents(types);
    registerKitComponents(types);
    registerWorldComponents(types);
    registerLevelComponents(types);
    registerMissionComponents(types);
    registerFrontendComponents(types);
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "empty.json") << R"({"objects": []})";
    world = std::make_unique<World>(WorldSettings{assets, &types});
    world->setService<PrefStore>(&prefs);
    world->setService<LinkOpener>(&links);
    world->setService<IAudioDevice>(&audio);
    world->setService<Clock>(&clock);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    input = std::make_unique<InputKit>(*world);
    world->setService(input.get());
    for (const char* name : {"MainMenu", "InAppPurchase", "Inapp", "LevelSelector", "Loading", "MainScene"}) {
      world->registerScene(name, "scenes/empty.json");
    }
  }
  ~FrontWorld() override { world.reset(); }

  void load(const std::string& scene) { ASSERT_TRUE(world->loadSceneFromText(scene, "test.json")); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0 / 60.0);
  }
  void seconds(double s) { frames(int(s * 60 + 0.5)); }
  GameObject& object(const char* name) {
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return *o;
    }
    ADD_FAILURE() << "no object " << name;
    static GameObject* none = nullptr;
    return *none;
  }
  bool shown(const char* name) { return object(name).activeInHierarchy(); }
  template <class T>
  T& the() {
    auto all = world->findObjectsOfType<T>(true);
    EXPECT_FALSE(all.empty());
    return *all.at(0);
  }
  // The scene the world switched to ("" while the test scene is still up).
  std::string sceneNow() const { return world->currentScene(); }
  int oneShots() const {
    int n = 0;
    for (const auto& e : audio.events()) n += e.kind == AudioEventKind::OneShot ? 1 : 0;
    return n;
  }
};

}  // namespace bt::test
