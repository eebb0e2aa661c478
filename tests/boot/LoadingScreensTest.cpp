/*
 * Runs the splash bar, the scene loader, the ad panel's leftover canvas and the image filler in a
 * small world stepped by hand, so durations are counted in simulated seconds. Tests build their
 * scenes from JSON text, step the world, then read fill amounts, the current scene and the ad
 * state. A one-object scene called Next stands in a temporary asset directory, and its becoming
 * current marks the end of a loading screen. Tests that need ads must load a scene holding the
 * manager and call startAds before they use it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "ads/AdvertManager.h"
#include "ads/Register.h"
#include "boot/AdLoad.h"
#include "boot/CheckActiveLoading.h"
#include "boot/GameLoad.h"
#include "boot/ImageFiller.h"
#include "boot/LoadingBeforeMenu.h"
#include "boot/LoadingScript.h"
#include "boot/Register.h"
#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/UiSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

std::filesystem::path realAssetDir() {
  // An environment variable that is set but empty counts as unset, so the path built into the test
  // binary is used instead of an empty one.
  if (const char* env = std::getenv("BT_ASSET_DIR"); env && *env) return env;
  return BT_TEST_ASSET_DIR;
}

// A scratch asset dir: the real ad configuration and a few tiny scenes.
struct ScratchAssets {
  // Must stay declared above dir, which is initialised from its path.
  TempDir temp{"bt-loading"};
  std::filesystem::path dir = temp.path();
  ScratchAssets() {
    std::filesystem::create_directories(dir / "config");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::copy_file(realAssetDir() / "config" / "ads.json", dir / "config" / "ads.json");
    write("scenes/next.json", R"({"objects": [ {"name": "NextMarker"} ]})");
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a world
  // reads it.
  void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

// Members are built in declaration order: the services keep a pointer to prefs and the world one
// to types, so both are declared before the object that points at them.
struct LoadingWorld : ::testing::Test {
  LogCapture logs;
  ScratchAssets assets;
  MemoryPrefStore prefs;
  std::unique_ptr<LocalServices> services;
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::vector<std::string> scenes;

  LoadingWorld() {
    registerUiComponents(types);
    registerBootComponents(types);
    registerAdsComponents(types);
    LocalServicesSetup setup;
    // Initialisation, consent and one ad load add up to 0.2 + 0.1 + 0.5 = 0.8 s even when they run
    // one after another, which fits in the 1.5 s that startAds steps.
    setup.settings.initDelaySeconds = 0.2;
    setup.settings.loadDelaySeconds = 0.5;
    setup.settings.consentDelaySeconds = 0.1;
    setup.settings.fullScreenSeconds = 2.0;
    setup.settings.autoDismiss = false;
    // Not the first run, when no app-open ad is filled.
    prefs.setInt(AdPacing::kRunBeforeKey, 1);
    setup.prefs = &prefs;
    services = std::make_unique<LocalServices>(std::move(setup));
    world = std::make_unique<World>(WorldSettings{assets.dir, &types});
    services->install(*world);
    world->registerScene("Next", "scenes/next.json");
    // Keeps a name for each load, repeats included, so a test can tell one request for Next from
    // two.
    world->onSceneLoaded([this](const std::string& name) { scenes.push_back(name); });
  }
  // The world goes first because the services were installed into it; the explicit resets keep
  // that order even if the members are rearranged.
  ~LoadingWorld() override {
    world.reset();
    services.reset();
  }
  // A failed assertion here returns from this helper only: the test is marked failed but its body
  // carries on.
  void load(const std::string& text) { ASSERT_TRUE(world->loadSceneFromText(text, "test.json")); }
  // Whole steps of 0.1 s. Adding 0.5 rounds to the nearest count where a bare cast could lose a
  // step to floating point: 3.2 gives 32.5, cut to 32 steps.
  void seconds(double s) {
    for (int i = 0, n = int(s * 10 + 0.5); i < n; ++i) world->step(0.1);
  }
  // Inactive objects are searched too, since the splash bar is read while its screen is still off.
  // The reference is good only as long as the scene that owns the image, and a missing name
  // throws, which fails the test.
  Image& image(const char* name) {
    for (Image* i : world->findObjectsOfType<Image>(true)) {
      if (i->gameObject().name() == name) return *i;
    }
    throw std::runtime_error(std::string("no image ") + name);
  }
  // The first step lets the manager in the loaded scene start up, because instance is dereferenced
  // right after it.
  void startAds() {
    world->step(0.1);
    AdvertManager::instance->InitializeAds();
    seconds(1.5);
  }
};

// A fragment of an objects array, not a whole scene: callers wrap it. The manager finds its
// consent controller through the component id "cc".
const char* kManager = R"(
  {"name": "AdvertManager", "components": [
     {"type": "AdvertManager", "fields": {"_consentController": "cc"}}, {"type": "ConsentController", "id": "cc"} ]})";

// The screen starts inactive, so its time runs from the moment a test switches it on and not from
// the load. That lets startAds spend its 1.6 s without moving the bar.
std::string splashScene(float loadingTime) {
  return std::string(R"({"objects": [)") + kManager + R"(,
    {"id": "screen", "name": "SplashScreen", "active": false, "components": [
       {"type": "LoadingBeforeMenu", "fields": {"loadingBar": "bar", "LoadingTime": )" +
         std::to_string(loadingTime) + R"(, "Scenetoload": "Next"}} ],
     "children": [ {"id": "bar", "name": "Bar", "components": [ {"type": "Image", "fields": {"fillAmount": 0}} ]} ]}
  ]})";
}

struct SplashCase {
  const char* name;
  float loadingTime;
  // The ad is asked for nine seconds in: a 5 s splash is gone by then, a 12 s one is still up.
  bool appOpenShown;
};

class SplashBar : public LoadingWorld, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashBar, FillsOverItsTimeAndAsksForTheAppOpenAdAtNineSeconds) {
  load(splashScene(GetParam().loadingTime));
  startAds();
  ASSERT_NE(AdvertManager::instance->_appOpenAd, nullptr);
  world->findObjectsOfType<LoadingBeforeMenu>(true).at(0)->gameObject().setActive(true);
  double t = 0.0;
  double loadedAt = -1.0, shownAt = -1.0;
  float fillAtShow = -1.0f;
  Image* bar = &image("Bar");
  // Runs past both the 12 s load and the 9 s call, so in the 5 s case a call that outlived its
  // scene would still be caught.
  while (t < 14.0) {
    // Sampled before the step, as the step that shows the ad may move the bar too. With 12 s to
    // fill, the value lies between 8.9 / 12 = 0.742 and 9 / 12 = 0.75, inside the tolerance of
    // 0.02.
    const float fillBefore = bar && loadedAt < 0 ? bar->fillAmount() : -1.0f;
    world->step(0.1);
    t += 0.1;
    if (loadedAt < 0 && world->currentScene() == "Next") {
      loadedAt = t;
      bar = nullptr;  // gone with its scene
    }
    if (shownAt < 0 && services->ads().fullScreenShows() > 0) {
      shownAt = t;
      fillAtShow = fillBefore;
    }
  }
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Next"), 1) << "the load is requested once";
  // Two steps of 0.1 s and some rounding fit in the tolerance.
  EXPECT_NEAR(loadedAt, GetParam().loadingTime, 0.25);
  if (GetParam().appOpenShown) {
    EXPECT_NEAR(shownAt, 9.0, 0.15);
    EXPECT_NEAR(fillAtShow, 0.75f, 0.02f);
  } else {
    EXPECT_LT(shownAt, 0.0) << "the delayed call died with the splash scene";
  }
}

INSTANTIATE_TEST_SUITE_P(Times, SplashBar,
                         ::testing::Values(SplashCase{"FiveSeconds", 5.0f, false},
                                           SplashCase{"TwelveSeconds", 12.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingWorld, ZeroLoadingTimeFillsAtOnce) {
  load(splashScene(0.0f));
  world->findObjectsOfType<LoadingBeforeMenu>(true).at(0)->gameObject().setActive(true);
  // With no time passed and none to wait for, a plain elapsed / total would be 0 / 0, which is not
  // a number and never compares as full.
  world->step(0.0);  // even a zero-length frame must not leave the bar stuck
  world->step(0.1);
  EXPECT_EQ(world->currentScene(), "Next");
}

TEST_F(LoadingWorld, SplashBarStartsWhenItsScreenIsShownAndResetsTimeScale) {
  load(splashScene(1.0f));
  // A stopped clock and a hidden screen: two seconds of steps must leave the bar empty, and
  // showing the screen must set the scale back to 1 within one step.
  world->setTimeScale(0.0f);
  seconds(2.0);
  EXPECT_FLOAT_EQ(image("Bar").fillAmount(), 0.0f);
  world->findObjectsOfType<LoadingBeforeMenu>(true).at(0)->gameObject().setActive(true);
  world->step(0.1);
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  seconds(1.2);
  EXPECT_EQ(world->currentScene(), "Next");
}

// A loader whose screen may stay up as long as `minimum` seconds (the shipped default without one).
std::string loaderScene(std::optional<float> minimum = std::nullopt) {
  // The leading comma lets the field follow sceneToLoad. Without a minimum the field is left out
  // altogether, so the component's own default is what gets tested.
  const std::string field = minimum ? ", \"minimumSeconds\": " + std::to_string(*minimum) : "";
  return R"({"objects": [
  {"id": "root", "name": "LoadingRoot", "children": [
     {"id": "fill", "name": "Fill", "components": [ {"type": "Image", "fields": {"fillAmount": 0}} ]} ]},
  {"name": "Loader", "components": [
     {"type": "LoadingScript", "fields": {"loadingObj": "root", "loadingFiller": "fill", "sceneToLoad": "Next")" +
         field + R"(}} ]}
]})";
}
const std::string kLoader = loaderScene();

TEST_F(LoadingWorld, AsyncLoaderShowsAFullBarFromNinetyPercentAndRemovesItsScreenWhenDone) {
  load(loaderScene(0.0f));  // the bar as the load alone moves it
  LoadingScript* loader = world->findObjectOfType<LoadingScript>();
  struct Seen {
    float progress;
    bool done;
    float fill;
    bool screen;
  };
  std::vector<Seen> frames;
  // After the frame's routines, before the end-of-frame scene work.
  world->addSystem(World::Phase::PostLate, [&] {
    // The loader and its bar go away with their scene, so neither may be touched once Next is
    // current.
    if (world->currentScene() == "Next") return;
    const auto& op = loader->operation();
    // A progress of -1 marks a frame before the operation exists, apart from a load that has begun
    // at 0.
    frames.push_back({op ? op->progress() : -1.0f, op && op->isDone(), image("Fill").fillAmount(),
                      world->findObject("LoadingRoot") && !world->findObject("LoadingRoot")->destroyed()});
  });
  // The cap of ten frames turns a load that never finishes into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 10 && world->currentScene() != "Next"; ++i) world->step(1.0 / 60.0);
  ASSERT_EQ(world->currentScene(), "Next");
  ASSERT_GE(frames.size(), 3u);
  EXPECT_FLOAT_EQ(frames.front().progress, 0.0f);
  EXPECT_FLOAT_EQ(frames.front().fill, 0.0f);
  // Without this flag the loop below would pass even if no frame had caught the load at 90%.
  bool ninetyShownFull = false;
  for (const Seen& f : frames) {
    if (!f.done && f.progress >= 0.9f) {
      ninetyShownFull = true;
      EXPECT_FLOAT_EQ(f.fill, 1.0f) << "a load at 90% shows a full bar";
    }
    if (!f.done) {
      EXPECT_TRUE(f.screen);
    }
  }
  EXPECT_TRUE(ninetyShownFull);
  // The load can be seen done while the old scene is still current, because the recording runs
  // before the end-of-frame scene change.
  EXPECT_TRUE(frames.back().done);
  EXPECT_EQ(logs.count("loading is complete"), 1);
}

// A load done in a frame or two still leaves its screen up long enough to be read, and not a frame longer than
// it must; the pause a level may leave behind (time scale 0) does not hold it.
TEST_F(LoadingWorld, LoadingScreenStaysUpItsMinimumTimeAndNoLonger) {
  struct Case {
    std::optional<float> minimum;
    float timeScale;
    // Bounds in seconds on how long the screen is up. The upper one leaves 0.1 s, six frames at
    // 1/60 s, for the load and the switch.
    double shownAtLeast, switchedBy;
  };
  for (const Case c : {Case{std::nullopt, 1.0f, 0.8, 0.9}, Case{std::nullopt, 0.0f, 0.8, 0.9},
                       Case{1.5f, 1.0f, 1.5, 1.6}, Case{0.0f, 1.0f, 0.0, 0.1}}) {
    SCOPED_TRACE(c.minimum ? std::to_string(*c.minimum) + " s" : std::string("default"));
    load(loaderScene(c.minimum));
    world->setTimeScale(c.timeScale);
    double shown = 0.0;
    float lastFill = 0.0f;
    // Only frames that end with the loading scene still current are counted; the 5 s limit stops a
    // loader that never switches.
    while (world->currentScene() != "Next" && shown < 5.0) {
      world->step(1.0 / 60.0);
      if (world->currentScene() == "Next") break;
      shown += 1.0 / 60.0;
      const float fill = image("Fill").fillAmount();
      EXPECT_GE(fill, lastFill) << "the bar never runs back";
      lastFill = fill;
      // The bar fills at nine tenths of the minimum, 0.72 s of 0.8, and the check stops short of
      // that at 0.68 s. A minimum of 0 gives a limit of 0, so that case skips it.
      if (shown < c.shownAtLeast * 0.85) {  // full from nine tenths on, as a load at 90% shows
        EXPECT_LT(fill, 1.0f) << "a full bar while the screen must stay up, at " << shown << " s";
      }
    }
    EXPECT_EQ(world->currentScene(), "Next");
    // The small allowance covers the rounding gathered by adding 1/60 dozens of times.
    EXPECT_GE(shown + 1e-6, c.shownAtLeast);
    EXPECT_LE(shown, c.switchedBy);
    world->setTimeScale(1.0f);
  }
}

TEST_F(LoadingWorld, LoaderSwapsTheLoadingBannerInAndOut) {
  load(std::string(R"({"objects": [)") + kManager + "]}");
  startAds();
  AdvertManager& m = *AdvertManager::instance;
  m.ShowSmallBanner();
  load(kLoader);  // the manager survives into the loading scene
  world->step(0.1);
  EXPECT_FALSE(m._bannerViewSmall->isVisible());
  EXPECT_TRUE(m._bannerViewLargeLoading->isVisible());
  // Longer than the loader's default minimum of 0.8 s, so the switch to Next has happened.
  seconds(1.0);
  ASSERT_EQ(world->currentScene(), "Next");
  EXPECT_TRUE(m._bannerViewSmall->isVisible());
  EXPECT_FALSE(m._bannerViewLargeLoading->isVisible());
}

// No scene is registered as Nowhere. The operation must stay readable after the failure, and the
// completion message must not be logged. The loader here also has no screen or bar set.
TEST_F(LoadingWorld, AFailedLoadEndsTheRoutineInsteadOfSpinning) {
  logs.expectError("unknown scene 'Nowhere'");
  load(R"({"objects": [ {"name": "Loader", "components": [
     {"type": "LoadingScript", "fields": {"sceneToLoad": "Nowhere"}} ]} ]})");
  seconds(0.5);
  EXPECT_TRUE(world->findObjectOfType<LoadingScript>()->operation()->failed());
  EXPECT_EQ(logs.count("loading is complete"), 0);
}

// The canvas is the first child of the AdLoad object, which is where CheckActiveLoading has to
// find it when its own field is empty.
const char* kPanel = R"({"objects": [
  {"name": "AdLoad", "components": [ {"type": "AdLoad", "fields": {"loadingCanvas": "canvas", "loadingFiller": "bar"}} ],
   "children": [ {"id": "canvas", "name": "AdCanvas", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "bar", "name": "AdBar", "components": [ {"type": "Image"} ]} ]} ]}
]})";

struct StaleCase {
  const char* name;
  bool panel;
  const char* nextScene;
  // Read only when panel is true.
  bool panelCanvasOff;
  const char* localOff;  // an object of the new scene that must be off, or ""
};

class StaleCanvas : public LoadingWorld, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleCanvas, IsHiddenWhenTheNextSceneStarts) {
  GameObject* canvas = nullptr;
  if (GetParam().panel) {
    load(kPanel);
    AdLoad::Instance()->ShowPanel(nullptr, /*SceneShift=*/true);
    seconds(3.2);
    canvas = world->findObject("AdCanvas");
    ASSERT_NE(canvas, nullptr) << "a scene-shifting panel stays up";
  }
  // The canvas pointer is used again after this load, which works because the panel's objects
  // outlive the scene they came from.
  load(GetParam().nextScene);
  world->step(0.1);
  if (GetParam().panel) {
    EXPECT_EQ(!canvas->activeSelf(), GetParam().panelCanvasOff);
  }
  if (*GetParam().localOff) {
    // Asks for the object to exist as well, since a loop that matched no name would otherwise
    // pass.
    bool found = false;
    for (GameObject* o : world->objects()) {
      if (o->name() == GetParam().localOff) {
        found = true;
        EXPECT_FALSE(o->activeSelf());
      }
    }
    EXPECT_TRUE(found);
  }
  // Holds for PanelsFirstChild alone: with no canvas set by the scene, the component must have
  // taken the panel's. In SceneSetCanvas the scene's own canvas wins and the panel's stays on.
  if (GetParam().panel && !*GetParam().localOff) {
    EXPECT_EQ(world->findObjectOfType<CheckActiveLoading>()->LoadingCanvas.get(), canvas);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleCanvas,
    ::testing::Values(
        StaleCase{"PanelsFirstChild", true,
                  R"({"objects": [ {"name": "Check", "components": [ {"type": "CheckActiveLoading"} ]} ]})", true, ""},
        StaleCase{"SceneSetCanvas", true, R"({"objects": [
            {"id": "mine", "name": "MyCanvas"},
            {"name": "Check", "components": [ {"type": "CheckActiveLoading", "fields": {"LoadingCanvas": "mine"}} ]} ]})",
                  false, "MyCanvas"},
        StaleCase{"NoPanel", false, R"({"objects": [
            {"id": "mine", "name": "MyCanvas"},
            {"name": "Check", "components": [ {"type": "CheckActiveLoading", "fields": {"LoadingCanvas": "mine"}} ]} ]})",
                  false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingWorld, ImageFillerIsFullAfterThreeSecondsAndStaysFull) {
  load(R"({"objects": [ {"name": "Deco", "components": [
     {"type": "Image", "fields": {"fillAmount": 1}}, {"type": "ImageFiller"} ]} ]})");
  // A zero-length step is enough to bring the bar from its stored 1 down to 0; after that 1.5 s of
  // 3 gives 0.5.
  world->step(0.0);
  EXPECT_FLOAT_EQ(image("Deco").fillAmount(), 0.0f);
  seconds(1.5);
  EXPECT_NEAR(image("Deco").fillAmount(), 0.5f, 0.01f);
  seconds(1.5);
  EXPECT_FLOAT_EQ(image("Deco").fillAmount(), 1.0f);
  seconds(2.0);
  EXPECT_FLOAT_EQ(image("Deco").fillAmount(), 1.0f);
}

TEST_F(LoadingWorld, GameLoadScreenStepsSkipMissingScreens) {
  logs.expectError("no ad manager");
  load(R"({"objects": [ {"name": "GameLoad", "components": [ {"type": "GameLoad"} ]} ]})");
  world->setTimeScale(0.0f);
  world->step(0.1);
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  GameLoad* gl = GameLoad::Instance.get();
  ASSERT_NE(gl, nullptr);
  // The scene sets none of these screens, so each call must pass over a missing one without
  // failing.
  gl->ShowConsentLoading();
  gl->ShowSplashLoading();
  gl->HideConsentLoading();
  load(R"({"objects": []})");
  EXPECT_EQ(GameLoad::Instance.get(), nullptr) << "gone with the boot scene";
}

}  // namespace
}  // namespace bt::test
