// The real front-end scenes, with the game's services, driven by taps: the
// menu, through the level selection to the game's loading screen, and the
// shop's browsing and play.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/Game.h"
#include "app/Services.h"
#include "frontend/DailyReward.h"
#include "level/PrefKeys.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/Material.h"
#include "platform/services/Clock.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

struct RealScenes : ::testing::Test {
  TypeRegistry types;
  MemoryPrefStore prefs;
  ScreenInfo screen;
  NullAudioDevice audio;
  Options options;
  TempDir dataTemp{"bt-frontend-flow"};
  std::filesystem::path dataDir = dataTemp.path();
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<ServiceContext> services;

  RealScenes() {
    registerAllComponents(types);
    options.headless = true;
    world = std::make_unique<World>(WorldSettings{assets(), &types});
    world->setService<PrefStore>(&prefs);
    world->setService<ScreenInfo>(&screen);
    world->setService<IAudioDevice>(&audio);
    ui = std::make_unique<UiSystem>(*world);
    world->setService<UiSystem>(ui.get());
    services = std::make_unique<ServiceContext>(ServiceContext{*world, options, dataDir, assets(), {}});
    installServices(*services);
    EXPECT_TRUE(world->loadSceneTable("scenes/scenes.json"));
  }
  ~RealScenes() override {
    world.reset();
    while (!services->keepAlive.empty()) services->keepAlive.pop_back();
  }
  // The daily reward is not due today, so its panel stays out of the way.
  void rewardCollectedToday() {
    const auto now = world->service<Clock>() ? world->service<Clock>()->now() : std::chrono::system_clock::now();
    prefs.setInt(keys::NextDay, DailyReward::dayOfYear(now) + 1);
  }
  bool runUntil(const std::string& scene, double maxSeconds) {
    for (int i = 0; i < int(maxSeconds * 60); ++i) {
      if (world->currentScene() == scene) return true;
      world->step(1.0 / 60.0);
    }
    return world->currentScene() == scene;
  }
  void seconds(double s) {
    for (int i = 0; i < int(s * 60); ++i) world->step(1.0 / 60.0);
  }
  bool tap(const char* name) {
    GameObject* o = world->findObject(name);
    return o && ui->tap(*o);
  }
};

TEST_F(RealScenes, TheMenuLeadsThroughTheLevelSelectionIntoTheGame) {
  rewardCollectedToday();
  ASSERT_TRUE(world->loadSceneNow("MainMenu"));
  seconds(1.0);
  ASSERT_TRUE(tap("PlayButton"));
  ASSERT_TRUE(runUntil("LevelSelector", 20.0)) << "the menu's loading screen leads to the level selection";
  seconds(0.5);
  ASSERT_TRUE(tap("StoryMode"));
  seconds(3.5);  // the ad-wait panel
  ASSERT_NE(world->findObject("LevelPanel"), nullptr);
  prefs.setInt(keys::Level, 7);
  ASSERT_TRUE(tap("Level2"));  // locked on a fresh store
  seconds(0.2);
  EXPECT_EQ(world->currentScene(), "LevelSelector");
  EXPECT_EQ(prefs.getInt(keys::Level), 7);
  ASSERT_TRUE(tap("Level1"));
  EXPECT_EQ(prefs.getInt(keys::Level), 0);
  ASSERT_TRUE(runUntil("Loading", 5.0));
  EXPECT_TRUE(runUntil("MainScene", 60.0));
}

TEST_F(RealScenes, TheFirstMenuVisitPaysTheFirstDailyReward) {
  ASSERT_TRUE(world->loadSceneNow("MainMenu"));
  seconds(1.0);
  ASSERT_NE(world->findObject("RewardsPanel"), nullptr);
  tap("Day2");  // not due yet: nothing is paid
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 0);
  ASSERT_TRUE(tap("Day1"));
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
  ASSERT_TRUE(tap("CollectedOk"));
  EXPECT_EQ(world->findObject("BlackPanel"), nullptr);
  ASSERT_TRUE(tap("ShopButton"));
  EXPECT_TRUE(runUntil("InAppPurchase", 2.0));
}

TEST_F(RealScenes, TheShopBrowsesTheFiveSkinsAndPlaysIntoTheLevelSelection) {
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  seconds(1.0);
  auto* materials = world->service<MaterialLibrary>();
  ASSERT_NE(materials, nullptr);
  EXPECT_EQ(materials->get("duck").mainTexture(), "skin0");
  for (int i = 1; i < 5; ++i) {
    ASSERT_TRUE(tap("NextButton")) << i;
    seconds(0.2);
    EXPECT_EQ(materials->get("duck").mainTexture(), "skin" + std::to_string(i));
  }
  EXPECT_EQ(world->findObject("NextButton"), nullptr) << "hidden at the last skin";
  while (tap("PrevButton")) seconds(0.2);
  EXPECT_EQ(materials->get("duck").mainTexture(), "skin0");
  ASSERT_TRUE(tap("PlayButton"));
  EXPECT_TRUE(runUntil("LevelSelector", 10.0));
  EXPECT_EQ(prefs.getInt(keys::GotoPlayer), 0);
}

}  // namespace
}  // namespace bt::test
