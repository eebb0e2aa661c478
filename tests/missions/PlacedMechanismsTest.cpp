// The scripted mechanisms where the game scene places them: the real
// MainScene, headless, played through its panels' buttons, with the rabbit
// set down where a person would walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/DirectionCheckpoint.h"
#include "missions/FreeFinds.h"
#include "missions/FreeRoam.h"
#include "missions/GuideTrail.h"
#include "missions/QuestGame.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputKit.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerHealthBehaviour.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// Both the save-backed game and its scenes load from this folder. BT_ASSET_DIR, when set in the
// environment, wins over the path built in as BT_TEST_ASSET_DIR.
std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

using Step = std::function<bool()>;

// Plays the real game by script. open() writes a save and builds the Game on it, then play() hands
// the game a list of steps that are polled from its frame hook until all have passed. The helpers
// between them look objects up by name, press buttons and build steps. Nearly all go through game,
// which is null until open() has run, so open() comes first in each test.
class PlacedInTheGame : public ::testing::Test {
 protected:
  // Preferences must be on disk before the Game is built, since it starts from them; the inner
  // block also lets go of this store handle first. Calling open() again in one test keeps the same
  // folder, so keys written earlier stay unless they are overwritten or deleted. The new Game is
  // built before the assignment destroys the former one.
  void open(int level, bool freePlay = false, const std::vector<std::string>& setKeys = {}) {
    {
      auto store = SqlitePrefStore::open(dir.path());
      store->setInt("Level", level);
      for (const std::string& key : setKeys) store->setInt(key, 1);
      if (freePlay) {
        store->setInt("mode", 1);
        store->setInt("modelock", 1);
      }
    }
    Options o;
    o.headless = true;
    o.scene = "MainScene";
    o.dataDir = dir.path().string();
    o.frames = 60 * 300;  // a safety net; the script ends the run
    game = std::make_unique<Game>(o, assets());
  }

  // Takes the steps by value so they outlive the whole run; the hook holds references to them and
  // to next, which are good only while run() is going on. A step that returns false is asked again
  // at the next hook call, so a step may be called many times and must bear it.
  void play(std::vector<Step> steps) {
    std::size_t next = 0;
    // Steps that pass at once follow each other within one call: then, then, wait runs both
    // actions and starts the wait in the same frame. The first false ends the loop until the next
    // call.
    game->setFrameHook([&](long) {
      while (next < steps.size() && steps[next]()) ++next;
      if (next == steps.size()) world().requestQuit();
    });
    ASSERT_EQ(game->run(), 0);
    // Catches a run that ended by the frame limit or otherwise before the script did. The number
    // is the zero-based index of the step that never returned true.
    EXPECT_EQ(next, steps.size()) << "the script stopped at step " << next;
  }

  World& world() { return game->world(); }
  // Dereferences Instance unchecked. A script therefore begins with a step that tests Instance,
  // such as beginPlay(), and does so again after a scene reload.
  GameManager& gm() { return *GameManager::Instance; }
  Transform& player() { return *gm().Player.get(); }
  double now() { return world().time().time; }

  // Any object by name, switched on or not.
  GameObject* object(const std::string& name) {
    // The first match in the world's order wins, so this suits names that occur once in the scene.
    // For a name that may occur under several levels, inLevel() narrows the search.
    for (GameObject* o : world().objects()) {
      if (o->name() == name) return o;
    }
    return nullptr;
  }
  // An object by name under a level's root.
  GameObject* inLevel(int level, const std::string& name) {
    GameObject* root = object("Level" + std::to_string(level));
    return root ? below(root->transform(), name) : nullptr;
  }
  // Depth first: a child's whole subtree is searched before its next sibling, and t itself is not
  // tested. Switched-off children are found too.
  static GameObject* below(Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
      if (c->gameObject().name() == name) return &c->gameObject();
      if (GameObject* found = below(*c, name)) return found;
    }
    return nullptr;
  }
  // A missing object counts as not shown, so a misspelt name makes EXPECT_FALSE(shown(...)) pass.
  // Pair such a check with one that expects the same name to be shown.
  bool shown(const std::string& name) {
    GameObject* o = object(name);
    return o && o->activeInHierarchy();
  }
  // False when the button is missing, when it or a parent is switched off, or when the UI does not
  // take the tap; the tests use the result to tell whether a person could press it.
  bool press(const std::string& button) {
    GameObject* b = object(button);
    return b && b->activeInHierarchy() && world().service<UiSystem>()->tap(*b);
  }
  // Reads the info panel and presses its OK, as a person starting the level does.
  Step beginPlay() {
    // Polled until the controls are live, pressing OK on whatever frame the panel is up. Instance
    // is tested first because gm() would dereference null while no manager exists.
    return [this] {
      if (shown("InfoBox")) press("InfoOK");
      return GameManager::Instance && gm().playerControlsLive();
    };
  }
  Step wait(double seconds) {
    // The deadline is fixed at the first poll, not when the script is built: wait(0.2) first asked
    // at 10.0 s passes from 10.2 s on. It sits behind a shared pointer so that copies of the step
    // share it. Once passed, the same step passes at once if used again.
    auto until = std::make_shared<double>(-1.0);
    return [this, until, seconds] {
      if (*until < 0) *until = now() + seconds;
      return now() >= *until;
    };
  }
  // An ASSERT that fails inside f leaves only f. The step still returns true and the script goes
  // on with the next one, so later steps may meet values that f did not set.
  Step then(std::function<void()> f) {
    return [f] {
      f();
      return true;
    };
  }
  void setDown(const Vec3& p) { player().setPosition(p); }

  // Declared before game so that it is destroyed after it: the Game is gone before its data folder
  // is.
  test::TempDir dir{"bt-placed"};
  std::unique_ptr<Game> game;
};

TEST_F(PlacedInTheGame, TheCaveMouthTakesTheRabbitInAndAStepInsideTakesItOut) {
  open(11);
  // Filled in by the first step and read by later ones. The steps capture by reference, which
  // works because play() returns only after the run is over.
  Vec3 inside{0.0f}, outside{0.0f};
  FollowCamera* follow = nullptr;
  play({beginPlay(), then([&] {
          inside = object("CaveInside")->transform().position();
          outside = object("CaveOutside")->transform().position();
          follow = gm().MainCamera->gameObject().getComponent<FollowCamera>();
          // From here nothing is pressed: standing at the mouth has to be enough. Mouth and exit
          // swap, with just one of them shown at a time, and the checks after each move look at
          // both.
          setDown(object("CaveMouth")->transform().position());
        }),
        wait(0.2), then([&] {
          EXPECT_LT(glm::distance(player().position(), inside), 0.6f);
          EXPECT_FLOAT_EQ(follow->distance, 6.0f);
          EXPECT_FLOAT_EQ(follow->targetHeight, 2.0f);
          EXPECT_FLOAT_EQ(follow->minVerticalAngle, 0.0f);
          EXPECT_FLOAT_EQ(follow->maxVerticalAngle, 10.0f);
          EXPECT_TRUE(shown("CaveExit"));
          EXPECT_TRUE(shown("CaveGlow"));
          EXPECT_FALSE(shown("CaveMouth"));
          setDown(object("CaveExit")->transform().position());
        }),
        wait(0.2), then([&] {
          EXPECT_LT(glm::distance(player().position(), outside), 0.6f);
          EXPECT_TRUE(shown("CaveMouth"));
          EXPECT_FALSE(shown("CaveExit"));
        })});
}

TEST_F(PlacedInTheGame, TheCaveLevelsLastBerriesLieInsideTheCave) {
  open(11);
  play({beginPlay(), then([&] {
    const Vec3 inside = object("CaveInside")->transform().position();
    GameObject* lastBerries = inLevel(11, "FoodCheckpoint6");
    ASSERT_NE(lastBerries, nullptr);
    const Vec3 last = lastBerries->transform().position();
    EXPECT_LT(glm::distance(inside, last), 1.5f);
  })});
}

TEST_F(PlacedInTheGame, TutorialSpotsInTheFirstLevelsOpenThePanelOnceEvenAcrossARetry) {
  // Both rounds share one preference folder, so what level 0 stored is still there when level 1
  // opens. Level 1's panel must open all the same.
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    open(level);
    const std::string spot = "TutorialSpot" + std::to_string(level);
    Vec3 at{0.0f}, start{0.0f};
    const GameManager* first = nullptr;
    play({beginPlay(), then([&] {
            start = player().position();
            at = object(spot)->transform().position();
            setDown(at + Vec3(0, 0.1f, 0));
          }),
          [&] { return shown("TutorialPanel"); },
          then([&] {
            EXPECT_EQ(world().timeScale(), 0.0f);
            EXPECT_FALSE(gm().playerControlsLive());
            press("TutorialOK");
          }),
          [&] { return !shown("TutorialPanel"); },
          then([&] {
            EXPECT_EQ(world().timeScale(), 1.0f);
            // The rabbit leaves the spot and comes back, so the second visit is a fresh entry and
            // not a continued stay. The half second after it gives a wrongly opened panel time to
            // show.
            setDown(start);
          }),
          wait(0.3), then([&] { setDown(at + Vec3(0, 0.1f, 0)); }), wait(0.5),
          then([&] {
            EXPECT_FALSE(shown("TutorialPanel"));
            // Try again, as after a loss: the same level loads afresh.
            first = &gm();
            // The old manager's address is taken before the restart, and the next step waits for a
            // different one. Without that, beginPlay() could pass at once on the manager that is
            // about to go. The address is only compared, never followed.
            gm().Restart();
          }),
          [&] { return GameManager::Instance && GameManager::Instance != first; }, beginPlay(),
          then([&] { setDown(object(spot)->transform().position() + Vec3(0, 0.1f, 0)); }), wait(0.5),
          then([&] {
            EXPECT_EQ(gm().ID, level);
            EXPECT_FALSE(shown("TutorialPanel")) << "the retry taught the same level again";
            EXPECT_EQ(world().timeScale(), 1.0f);
            EXPECT_TRUE(gm().playerControlsLive());
          })});
  }
}

// With keys in hand the pause panel is the way to the settings: their OK (or
// Escape) leads back to the pause panel, not into play behind it.
TEST_F(PlacedInTheGame, TheSettingsFromThePausePanelGoBackToIt) {
  open(2);
  play({beginPlay(), then([&] {
          gm().openPause();
          // The whole round through the panels runs in one step, so each press must have switched
          // its panels by the time it returns.
          EXPECT_TRUE(shown("PauseSettings"));
          EXPECT_FALSE(shown("PauseSkip")) << "offered on a first try";
          EXPECT_TRUE(press("PauseSettings"));
          EXPECT_TRUE(shown("SettingBox"));
          EXPECT_FALSE(shown("PauseBox"));
          EXPECT_TRUE(press("ConfirmSetting"));
          EXPECT_FALSE(shown("SettingBox"));
          EXPECT_TRUE(shown("PauseBox"));
          EXPECT_FALSE(gm().playerControlsLive());
          EXPECT_TRUE(press("Resume"));
        }),
        wait(0.5), then([&] { EXPECT_TRUE(gm().playerControlsLive()); })});
}

// In the game scene no ad is loaded (no boot scene started the ads): Yes can
// only say so, and leads back into the level; No, with the rabbit alive on
// its retry, closes the question and the level goes on.
TEST_F(PlacedInTheGame, TheSkipButtonComesWithTheRetryAfterADeath) {
  // Each case gives the button that answers the question, whether the no-video popup must follow,
  // and the road to the question: the HUD button by touch, or the pause panel with a keyboard and
  // mouse.
  struct Case {
    const char* answer;
    bool popup;
    bool viaPause;  // keys in hand: the HUD's skip is a finger's, the pause panel leads there
  } cases[] = {{"SkipYes", true, false}, {"SkipNo", false, false}, {"SkipNo", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.viaPause ? " via the pause panel" : ""));
    SqlitePrefStore::open(dir.path())->deleteAll();  // a first try again
    open(2);
    double answeredAt = 0.0;
    play({beginPlay(), then([&] {
            EXPECT_FALSE(shown("SkipButton")) << "offered on a first try";
            auto* health = player().gameObject().getComponent<PlayerHealthBehaviour>();
            ASSERT_TRUE(health);
            health->TakeDamage(1000);
          }),
          [&] { return shown("FailedBox"); }, then([&] { EXPECT_TRUE(press("FailedRestart")); }),
          // The retry is a new load of the scene.
          beginPlay(), then([&] {
            EXPECT_TRUE(shown("SkipButton"));
            auto* kit = world().service<InputKit>();
            ASSERT_TRUE(kit);
            if (c.viaPause) {
              kit->setLastDevice(InputDevice::KeyboardMouse);
              EXPECT_FALSE(press("SkipButton")) << "a held mouse can't press it, so it isn't drawn";
              gm().openPause();
              EXPECT_TRUE(shown("PauseSkip"));
              EXPECT_TRUE(press("PauseSkip"));
              EXPECT_FALSE(shown("PauseBox"));
            } else {
              kit->setLastDevice(InputDevice::Touch);
              EXPECT_TRUE(press("SkipButton"));
            }
            EXPECT_TRUE(shown("SkipBox"));
            EXPECT_FALSE(gm().playerControlsLive());
            EXPECT_TRUE(press(c.answer));
            // Starts a five-second limit for the next step. After SkipYes that step ends as soon
            // as the popup shows; after SkipNo neither box should come, so it ends by time, and
            // the checks then prove that nothing appeared.
            answeredAt = now();
          }),
          [&] { return shown("VideoNotAvailable") || shown("FailedBox") || now() > answeredAt + 5.0; },
          then([&] {
            EXPECT_FALSE(shown("FailedBox")) << "a living rabbit failed";
            EXPECT_EQ(shown("VideoNotAvailable"), c.popup);
            if (c.popup) {
              EXPECT_TRUE(press("VideoClose"));
            }
          }),
          wait(1.0), then([&] {
            EXPECT_TRUE(gm().playerControlsLive()) << "back in the level";
            EXPECT_FALSE(shown("SuccessBox"));
            EXPECT_FALSE(shown("FailedBox"));
          })});
    // The skip was asked for but never earned, so the stored level must not have moved on. It is
    // read back from disk after the run.
    EXPECT_EQ(SqlitePrefStore::open(dir.path())->getInt("Level"), 2);
  }
}

TEST_F(PlacedInTheGame, FreePlayOpensWithTheIntroCameraThenOneFlightAndOneInfoPanel) {
  open(4, true);
  double introAt = -1.0, restartedAt = -1.0, infoAt = -1.0;
  int infoPanels = 0;
  bool infoWasShown = false;
  // Counts appearances, not frames: only a change from hidden to shown adds one. Seen as hidden,
  // shown, shown, hidden, shown, it gives 2. It must be called on every polled frame, or a short
  // appearance could be missed.
  auto countPanels = [&] {
    const bool now = shown("InfoBox");
    if (now && !infoWasShown) ++infoPanels;
    infoWasShown = now;
  };
  // Does not start with beginPlay(), since the timings below are measured from the first frame on
  // which the intro camera is seen.
  play({[&] { return GameManager::Instance && shown("IntroCamera"); },
        then([&] {
          introAt = now();
          EXPECT_TRUE(gm().StartScene);
          EXPECT_FALSE(shown("TallyCanvas"));
          // The save says level 4, yet free play runs as 15, one past the last story level.
          EXPECT_EQ(GameManager::Instance->ID, 15);
        }),
        [&] { return !shown("IntroCamera"); },
        then([&] {
          // LastCamera starts the flight again at 5 s; the swap shows the tally just after.
          restartedAt = now();
          EXPECT_NEAR(now() - introAt, 5.2, 0.05);
          EXPECT_TRUE(shown("TallyCanvas"));
          EXPECT_TRUE(shown("CutSceneCamera"));
          EXPECT_FALSE(shown("InfoBox")) << "the first flight's panel came up over the second flight";
        }),
        [&] {
          countPanels();
          // Set on the same poll that ends the step, so it holds the first frame on which the
          // panel is up.
          if (shown("InfoBox")) infoAt = now();
          return shown("InfoBox");
        },
        then([&] {
          // The panel follows the flight that the intro's end started (7 s), not the first one.
          EXPECT_NEAR(infoAt - (introAt + 5.0), 7.0, 0.1);
        }),
        beginPlay(),
        [&] {
          countPanels();
          // Checked on every poll for fifteen seconds, so losing control for a single frame fails
          // the test.
          EXPECT_TRUE(gm().playerControlsLive()) << "control was taken back after the info panel";
          return now() > infoAt + 15.0;
        },
        then([&] {
          EXPECT_EQ(infoPanels, 1);
          EXPECT_FALSE(shown("IntroCamera"));
        })});
}

// Every story level shows the way to its first goal with footprints from where the rabbit starts.
TEST_F(PlacedInTheGame, EveryStoryLevelLaysFootprintsTowardsItsFirstGoal) {
  // Levels 0 to 14 are the story; each gets a new Game on the same folder, with only the stored
  // level changed.
  for (int level = 0; level < 15; ++level) {
    SCOPED_TRACE(level);
    open(level);
    play({beginPlay(), wait(4.0), then([&] {
      GameObject* root = object("Level" + std::to_string(level));
      ASSERT_NE(root, nullptr);
      const Vec3 from = player().position();
      const FootPrint_Instan* trail = nullptr;
      for (FootPrint_Instan* t : root->getComponentsInChildren<FootPrint_Instan>()) {
        // Footprints are children of their trail, so a trail with children has been walked. A
        // level may hold several trails, and those that have laid nothing are passed over.
        if (t->transform().childCount() > 0) trail = t;
      }
      ASSERT_NE(trail, nullptr) << "no footprints";
      // The newest footprint has gone further than a few steps from the start.
      const Transform* last = trail->transform().child(trail->transform().childCount() - 1);
      EXPECT_GT(glm::distance(last->position(), from), 4.0f);
    })});
  }
}

TEST_F(PlacedInTheGame, AFarNextGoalGetsItsOwnTrailWhenTheOneBeforeIsReached) {
  open(0);
  play({beginPlay(), then([&] {
          EXPECT_FALSE(shown("l0Trail1"));
          // Completes the checkpoint by a direct call in place of the walk to it, so this test
          // covers only what reaching it sets off.
          inLevel(0, "FoodCheckpoint1")->getComponent<DirectionCheckpoint>()->CheckPointTask();
        }),
        wait(1.0), then([&] {
          ASSERT_TRUE(shown("l0Trail1"));
          EXPECT_GT(object("l0Trail1")->transform().childCount(), 0);
        })});
}

TEST_F(PlacedInTheGame, FreeFoodIsTakenByWalkingInCountedAndGrowsBack) {
  open(0, true);
  FreeRoam* roam = nullptr;
  GameObject* spot = nullptr;
  Vec3 start{0.0f};
  // The second beginPlay() asks again at least 5.5 s in, after the free-play intro has started its
  // flight anew at 5 s. Controls that were live only before that restart do not count.
  play({beginPlay(), wait(5.5), beginPlay(), then([&] {
          start = player().position();
          roam = object("FreeLevel")->getComponent<FreeRoam>();
          spot = object("FreeFood0");
          setDown(spot->transform().position() + Vec3(0, 0.1f, 0));
        }),
        wait(0.2), then([&] {
          EXPECT_FALSE(spot->activeSelf());
          EXPECT_EQ(roam->foodTaken(), 1);
          EXPECT_NE(object("Tally")->getComponent<Text>()->text.find("Food 1"), std::string::npos);
          // Read through a second store handle while the game is still running, so the best score
          // has to be saved as it is made, not on quitting.
          EXPECT_EQ(SqlitePrefStore::open(dir.path())->getInt("FreeBest"), roam->score());
          // Moves off the spot before the food grows back; a rabbit still standing there could
          // take it again, and the last check would find it switched off.
          setDown(start);
        }),
        wait(40.5), then([&] { EXPECT_TRUE(spot->activeSelf()); })});
}

TEST_F(PlacedInTheGame, FreeRoamFindsAreStoredOnceAndMarkedOnTheMap) {
  // One found on an earlier run starts found.
  open(0, true, {"found_farm_nest"});
  FreeFinds* finds = nullptr;
  GameObject* egg = nullptr;
  Vec3 start{0.0f};
  play({beginPlay(), wait(5.5), beginPlay(), then([&] {
          finds = object("FreeLevel")->getComponent<FreeFinds>();
          ASSERT_NE(finds, nullptr);
          // Every find in the scene is one of the store's keys, each once, and every key has its find.
          std::vector<std::string> names, keys(std::begin(keys::FreeFinds), std::end(keys::FreeFinds));
          for (const auto& f : finds->Finds) names.push_back(f ? f->name() : "(missing)");
          // Sorting both lists leaves order out of the comparison but keeps repeats in it: finds
          // a, a, b do not equal keys a, b. An empty entry shows up as "(missing)" and fails too.
          std::sort(names.begin(), names.end());
          std::sort(keys.begin(), keys.end());
          EXPECT_EQ(names, keys);
          // One is already counted before the rabbit has taken anything: the key that open()
          // stored.
          EXPECT_EQ(finds->foundCount(), 1);
          EXPECT_TRUE(object("found_farm_nest")->compareTag(kFoundTag));
          start = player().position();
          egg = object("found_meadow_egg");
          setDown(egg->transform().position() + Vec3(0, 0.1f, 0));
        }),
        wait(0.3), then([&] {
          EXPECT_EQ(finds->foundCount(), 2);
          EXPECT_EQ(SqlitePrefStore::open(dir.path())->getInt("found_meadow_egg"), 1);
          EXPECT_TRUE(egg->compareTag(kFoundTag));
          // Only the first child, the model, is switched off. The find itself stays in the world
          // with its new tag, which is why it can still be looked up and marked.
          EXPECT_FALSE(object("found_meadow_egg")->transform().children().front()->gameObject().activeSelf())
              << "its model is gone";
          // Glints only near the rabbit: the meadow's others glint, the far hills' do not.
          EXPECT_TRUE(below(object("found_meadow_carrot")->transform(), "Sparkle")->activeSelf());
          EXPECT_FALSE(below(object("found_hills_carrot")->transform(), "Sparkle")->activeSelf());
          // A found mark follows it on the map while it is near.
          bool marked = false;
          // Any of the eight marks will do, as which one serves this find is not fixed here.
          for (int i = 0; i < 8; ++i) marked |= shown("FoundMark" + std::to_string(i));
          EXPECT_TRUE(marked);
          // Leaving and returning makes a second entry into a find that is already taken; the
          // count must stay at 2.
          setDown(start);
        }),
        wait(0.5), then([&] { setDown(egg->transform().position() + Vec3(0, 0.1f, 0)); }),
        wait(0.3), then([&] { EXPECT_EQ(finds->foundCount(), 2) << "not found twice"; })});
}

TEST_F(PlacedInTheGame, ARegionsNameShowsForAFewSecondsOnEnteringIt) {
  open(0, true);
  GameObject* label = nullptr;
  play({beginPlay(), wait(5.5), beginPlay(), wait(4.0), then([&] {
          label = object("RegionName");
          ASSERT_NE(label, nullptr);
          // The label is found although it is switched off, and the same pointer is used for the
          // later regions.
          EXPECT_FALSE(label->activeInHierarchy()) << "the clearing's name is gone after its few seconds";
          setDown(Vec3(-78.0f, 2.0f, 22.0f));  // the meadow
        }),
        wait(1.0), then([&] {
          EXPECT_TRUE(label->activeInHierarchy());
          EXPECT_EQ(label->getComponent<Text>()->text, "The Meadow");
          EXPECT_GT(label->getComponent<Text>()->outline.a, 0.5f) << "outlined to read over any ground";
        }),
        wait(3.5), then([&] {
          // By now 1.0 + 3.5 = 4.5 s have passed since the rabbit was set down in the meadow, so a
          // name may stay up for less than that.
          EXPECT_FALSE(label->activeInHierarchy());
          setDown(Vec3(72.0f, 1.0f, 30.0f));  // the pond's south shore
        }),
        wait(0.5), then([&] { EXPECT_EQ(label->getComponent<Text>()->text, "The Pond"); })});
}

TEST_F(PlacedInTheGame, ACaughtChickenComesBackWhereItStoodAndCanBeCaughtAgain) {
  open(0, true);
  FreeRoam* roam = nullptr;
  Vec3 home{0.0f};
  int questBefore = 0;
  play({beginPlay(), wait(5.5), beginPlay(), then([&] {
          roam = object("FreeLevel")->getComponent<FreeRoam>();
          GameObject* chicken = roam->Chickens[0].get();
          ASSERT_NE(chicken, nullptr);
          // Noted while the chicken still exists, as the next lines destroy it and its return is
          // measured from here.
          home = chicken->transform().position();
          questBefore = gm().gameObject().getComponent<QuestGame>()->value;
          // Destroying the object stands in for the catch; the hunt count has to follow from the
          // chicken being gone.
          world().destroy(*chicken);
        }),
        wait(0.2), then([&] {
          EXPECT_EQ(roam->chickensHunted(), 1);
          EXPECT_FALSE(roam->Chickens[0]);
        }),
        wait(59.0), then([&] { EXPECT_FALSE(roam->Chickens[0]); }),
        wait(1.5), then([&] {
          // Gone at 0.2 + 59.0 = 59.2 s and back by 60.7 s, which brackets the return at about a
          // minute. The slot is read afresh because the old object no longer exists.
          GameObject* back = roam->Chickens[0].get();
          ASSERT_NE(back, nullptr);
          EXPECT_LT(glm::distance(back->transform().position(), home), 1.5f);
          EXPECT_EQ(roam->chickensHunted(), 1) << "the count keeps the catch";
          EXPECT_EQ(gm().gameObject().getComponent<QuestGame>()->value, questBefore + 1)
              << "one more to catch, so the catch never ends free play";
          // A second catch proves that the returned chicken is watched like the first: the count
          // goes from 1 to 2.
          world().destroy(*back);
        }),
        wait(0.2), then([&] { EXPECT_EQ(roam->chickensHunted(), 2); })});
}

}  // namespace
}  // namespace bt
