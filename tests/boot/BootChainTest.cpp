// The shipped boot and loading scenes, on the local services, as the game runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ads/AdvertManager.h"
#include "ads/Analytics.h"
#include "ads/Register.h"
#include "boot/GameLoad.h"
#include "boot/Register.h"
#include "platform/core/World.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// The consent and offline fields are set on the local services, while consentScreen and ads are
// the results expected from them.
struct ChainCase {
  const char* name;
  ConsentStatus consent;
  bool offline;
  bool consentScreen;
  bool ads;
};

class BootChain : public ::testing::TestWithParam<ChainCase> {};

// Plays the whole chain in one world for twenty simulated seconds, recording each scene as it
// loads, and compares the record and the surviving ad state with the case. No input is given: each
// scene has to move on by itself.
TEST_P(BootChain, SplashThroughTheMenuAndLoadingIntoTheGameScene) {
  LogCapture logs;
  const char* env = std::getenv("BT_ASSET_DIR");
  // A BT_ASSET_DIR that is set but empty counts as unset, and the directory compiled into the test
  // is used instead.
  const std::filesystem::path real = env && *env ? env : BT_TEST_ASSET_DIR;
  const TempDir temp("bt-boot-chain");
  const auto& data = temp.path();
  // The shipped boot scenes, scene table and ad table; the game scene is a
  // stand-in, as its components belong to other areas.
  const auto assets = data / "assets";
  std::filesystem::create_directories(assets / "scenes");
  std::filesystem::create_directories(assets / "config");
  for (const char* f : {"scenes/scenes.json", "scenes/splash.json", "scenes/Loading.json", "config/ads.json"}) {
    std::filesystem::copy_file(real / f, assets / f);
  }
  std::ofstream(assets / "scenes" / "MainScene.json") << R"({"objects": [ {"name": "GameScene"} ]})";
  // The menu stands in as a screen that goes straight on to play, as its play button does.
  std::ofstream(assets / "scenes" / "MainMenu.json") << R"({"objects": [
    {"id": "menu", "name": "MenuStandIn", "components": [ {"type": "Canvas"},
       {"type": "LoadingScript", "fields": {"loadingObj": "menu", "loadingFiller": "bar", "sceneToLoad": "Loading"}} ],
     "children": [ {"id": "bar", "name": "Bar", "components": [ {"type": "Image"} ]} ]} ]})";
  TypeRegistry types;
  registerUiComponents(types);
  registerBootComponents(types);
  registerAdsComponents(types);
  LocalServicesSetup setup;
  setup.settings.consentStatus = GetParam().consent;
  setup.offline = GetParam().offline;
  setup.headless = true;
  setup.dataDir = data;
  LocalServices services(std::move(setup));
  {
    // The inner block ends the world's life before that of the services, which are declared
    // outside it.
    World world(WorldSettings{assets, &types});
    ScreenInfo screen;
    world.setService<ScreenInfo>(&screen);
    services.install(world);
    std::vector<std::string> scenes;
    // Registered before the first load, so that splash itself is in the record.
    world.onSceneLoaded([&](const std::string& s) { scenes.push_back(s); });
    ASSERT_TRUE(world.loadSceneTable("scenes/scenes.json"));
    // The scene is loaded by the time this returns, which is why GameLoad::Instance can be read on
    // the next line without a step.
    ASSERT_TRUE(world.loadSceneNow("splash"));
    // A plain pointer into the splash scene, to be used only while that scene is current.
    GameObject* consentScreen = GameLoad::Instance->ConsentLoadingScreen.get();
    ASSERT_NE(consentScreen, nullptr);
    EXPECT_FALSE(consentScreen->activeSelf());
    EXPECT_FALSE(GameLoad::Instance->SplashLoadingScreen->activeSelf());
    bool consentSeen = false;
    // 1200 frames of 1/60 s make 20 s of game time, enough for the whole chain including the
    // service delays.
    for (int i = 0; i < 20 * 60; ++i) {
      stepWorldOrServices(world, &services, 1.0 / 60.0);
      // The scene name is checked first because the consent screen goes away with the splash
      // scene. The result is gathered with an or, since the screen is up for only part of the run.
      if (world.currentScene() == "splash") consentSeen |= consentScreen->activeSelf();
    }
    // Comparing the full list also catches a scene that is loaded twice or out of order.
    EXPECT_EQ(scenes, (std::vector<std::string>{"splash", "MainMenu", "Loading", "MainScene"}));
    EXPECT_NE(world.findObject("GameScene"), nullptr);
    EXPECT_EQ(consentSeen, GetParam().consentScreen);
    ASSERT_NE(AdvertManager::instance.get(), nullptr) << "the manager survives into the game";
    EXPECT_EQ(AdvertManager::instance->isAdInitialized, GetParam().ads);
    EXPECT_EQ(logs.count("loading is complete"), 2);  // the stand-in menu's load and the loading screen's
    // Outstanding checks have to finish before the ready flag is read, or the result would depend
    // on timing.
    services.analytics().waitForChecks();
    EXPECT_TRUE(Analytics::isAnalyticsReady);
    if (GetParam().ads) {
      // The loading banner gave way to the small banner again.
      EXPECT_TRUE(AdvertManager::instance->_bannerViewSmall->isVisible());
      EXPECT_FALSE(AdvertManager::instance->_bannerViewLargeLoading->isVisible());
    }
    // Undoes the install while the world it was made on still exists.
    services.uninstall();
  }
  // The flag is static, so a true left here would let the next case pass without its own check
  // having run.
  Analytics::isAnalyticsReady = false;
}

// The three cases must all visit the same scenes. Offline, for example, expects neither a consent
// screen nor ads, yet still has to reach MainScene.
INSTANTIATE_TEST_SUITE_P(Runs, BootChain,
                         ::testing::Values(ChainCase{"NoConsentNeeded", ConsentStatus::NotRequired, false, false, true},
                                           ChainCase{"ConsentAnswered", ConsentStatus::Required, false, true, true},
                                           ChainCase{"Offline", ConsentStatus::NotRequired, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

TEST(BootScenes, SceneTableNamesEveryLoadedSceneAndTheShopTwice) {
  const char* env = std::getenv("BT_ASSET_DIR");
  const std::filesystem::path assets = env && *env ? env : BT_TEST_ASSET_DIR;
  // Only the scene table is read and no scene is built, so the world needs no type registry.
  World world(WorldSettings{assets, nullptr});
  ASSERT_TRUE(world.loadSceneTable("scenes/scenes.json"));
  for (const char* name : {"splash", "MainMenu", "InAppPurchase", "Inapp", "LevelSelector", "Loading", "MainScene"}) {
    EXPECT_TRUE(world.hasScene(name)) << name;
  }
  // hasScene tells only that a name is known. The raw JSON is read as well, to compare what the
  // two shop names refer to.
  std::ifstream in(assets / "scenes" / "scenes.json");
  const auto table = nlohmann::json::parse(in);
  EXPECT_EQ(table["InAppPurchase"], table["Inapp"]);
}

// The parameter is the name of the scene to lay out.
class BootSceneLayout : public ::testing::TestWithParam<const char*> {};

// Every panel element of the boot scenes sits on a 1280 x 720 screen, has a
// size, and names a sprite that exists.
TEST_P(BootSceneLayout, ElementsFitTheScreenAndNameRealSprites) {
  LogCapture logs;
  const char* env = std::getenv("BT_ASSET_DIR");
  const std::filesystem::path assets = env && *env ? env : BT_TEST_ASSET_DIR;
  TypeRegistry types;
  registerUiComponents(types);
  registerBootComponents(types);
  registerAdsComponents(types);
  World world(WorldSettings{assets, &types});
  ScreenInfo screen;
  world.setService<ScreenInfo>(&screen);
  ASSERT_TRUE(world.loadSceneTable("scenes/scenes.json"));
  ASSERT_TRUE(world.loadSceneNow(GetParam()));
  int checked = 0;
  // Inactive elements are included, because the splash scene's consent and splash screens start
  // hidden and would otherwise go unchecked.
  for (RectTransform* rt : world.findObjectsOfType<RectTransform>(true)) {
    const Rect r = rt->rect();
    const std::string name = rt->gameObject().name();
    EXPECT_GT(r.w, 0.0f) << name;
    EXPECT_GT(r.h, 0.0f) << name;
    // Half a unit of slack on every side allows for rounding in the layout, so a right edge at
    // 1280.4 passes and one at 1281 fails.
    EXPECT_GE(r.x, -0.5f) << name;
    EXPECT_GE(r.y, -0.5f) << name;
    EXPECT_LE(r.x + r.w, 1280.5f) << name;
    EXPECT_LE(r.y + r.h, 720.5f) << name;
    ++checked;
  }
  // Keeps the test from passing on a scene that loaded with next to nothing in it, as the loop
  // above would then check very little.
  EXPECT_GT(checked, 4);
  for (Image* img : world.findObjectsOfType<Image>(true)) {
    // An image without a sprite is allowed; only a named one must have its PNG in the ui folder.
    if (img->sprite) {
      EXPECT_TRUE(std::filesystem::exists(assets / "ui" / (img->sprite.name + ".png"))) << img->sprite.name;
    }
  }
  for (Text* t : world.findObjectsOfType<Text>(true)) EXPECT_FALSE(t->text.empty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, BootSceneLayout, ::testing::Values("splash", "Loading"));

}  // namespace
}  // namespace bt::test
