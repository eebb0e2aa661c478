// The skip button and its panel: when it is offered, and what its answers do
// with the rewarded ad of the local ads service.
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "level/Register.h"
#include "missions/Register.h"
#include "missions/TriggerScript.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"

namespace bt::test {
namespace {

// The game scene cut down to the controller, its HUD and the panels the skip touches.
const char* kGameScene = R"({"objects": [
  {"id": "player", "name": "Player", "tag": "Player"},
  {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
    {"id": "buttons", "name": "Buttons", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "skipButton", "name": "SkipButton", "active": false} ]},
    {"id": "look", "name": "LookPad", "components": [ {"type": "Canvas"} ]},
    {"id": "joystick", "name": "Joystick"},
    {"id": "info", "name": "Info", "active": false, "components": [ {"type": "Image"} ]},
    {"id": "pause", "name": "Pause", "active": false, "components": [ {"type": "Image"} ]},
    {"id": "success", "name": "Success", "active": false, "components": [ {"type": "Image"} ], "children": [
      {"name": "Reward"} ]},
    {"id": "failed", "name": "Failed", "active": false, "components": [ {"type": "Image"} ]},
    {"id": "skip", "name": "SkipBox", "active": false, "components": [ {"type": "Image"} ]},
    {"id": "video", "name": "NoVideo", "active": false, "components": [ {"type": "Image"} ]} ]},
  {"id": "gm", "name": "GameManager", "components": [
    {"type": "GameManager", "fields": {
      "Player": "player", "Joystick": "joystick", "InfoBox": "info", "PauseBox": "pause", "SuccessBox": "success",
      "FailedBox": "failed", "SkipBox": "skip", "SkipButton": "skipButton", "VideoNotAvailPopup": "video",
      "RCCCanvas": "look", "ButonsCanvas": "buttons"}},
    {"type": "CLProgress"}, {"type": "TriggerScript"} ]}
]})";

// The opening flight of a level without a flight record.
constexpr double kFlightSeconds = 3.0;

struct Skip : AdsWorld {
  MemoryPrefStore prefs;

  Skip() {
    registerKitComponents(types);
    registerLevelComponents(types);
    registerMissionComponents(types);
  }
  // The manager with its ads loaded (or, offline, none), then the level.
  void boot(bool withAds = true) {
    prefs.deleteAll();
    if (withAds) {
      startWithLoadedAds();
    } else {
      build(fastSettings(), /*offline=*/true);
      load(kManagerScene);
      world->step(0.1);
    }
    world->setService<PrefStore>(&prefs);
  }
  // The level's scene loaded, its opening flight over and its task read for `reading` seconds.
  void startLevel(int level, bool freeMode = false, double reading = 0.0) {
    prefs.setInt(keys::Level, level);
    prefs.setInt(keys::Mode, freeMode ? 1 : 0);
    prefs.setInt(keys::TotalMoney, 500);
    load(kGameScene);
    seconds(kFlightSeconds + 0.1 + reading);
    ASSERT_TRUE(shown("Info"));
    gm().InfoOK();
  }
  GameManager& gm() { return *GameManager::Instance; }
  bool shown(const char* name) { return world->findObject(name) != nullptr; }
  bool won() { return prefs.getInt(keys::Level) == gm().ID + 1; }
};

TEST_F(Skip, TheButtonShowsAfterALossOrThreeMinutesOfPlayInAStoryLevelOnly) {
  struct Case {
    const char* what;
    int lostLevel;  // stored before the level starts: the lost level + 1
    bool freeMode;
    double reading;  // seconds at the info panel before its OK
    double paused;   // seconds behind the pause panel
    double played;   // seconds of play
    bool offered;
  } cases[] = {
      {"a first try", 0, false, 0, 0, 10, false},
      {"just under three minutes", 0, false, 0, 0, 179, false},
      {"three minutes", 0, false, 0, 0, 180.5, true},
      {"a long read of the task does not count", 0, false, 200, 0, 10, false},
      {"nor does the pause panel", 0, false, 0, 60, 170, false},
      {"a retry after a loss", 3, false, 0, 0, 0.5, true},
      {"a loss in another level", 6, false, 0, 0, 0.5, false},
      {"free mode, however long and lost", 16, true, 0, 0, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(/*withAds=*/false);
    prefs.setInt(keys::LostLevel, c.lostLevel);
    startLevel(2, c.freeMode, c.reading);
    if (c.paused > 0) {
      gm().Pause();
      ASSERT_TRUE(shown("Pause"));
      seconds(c.paused);
      gm().Resume();
    }
    seconds(c.played);
    EXPECT_EQ(shown("SkipButton"), c.offered) << gm().playSeconds() << " s played";
    // Only this level's loss is kept.
    EXPECT_EQ(prefs.getInt(keys::LostLevel), c.lostLevel == 3 ? 3 : 0);
    world.reset();
  }
}

TEST_F(Skip, ALossIsRememberedForTheRetryAndForgottenByAWin) {
  boot(/*withAds=*/false);
  startLevel(4);
  seconds(1.0);
  EXPECT_FALSE(shown("SkipButton"));
  gm().ShowFailedBox();  // as the rabbit's death calls it
  seconds(3.1);
  EXPECT_TRUE(shown("Failed"));
  EXPECT_EQ(prefs.getInt(keys::LostLevel), 5);
  startLevel(4);  // "Try again" loads the scene anew
  seconds(0.1);
  EXPECT_TRUE(shown("SkipButton"));
  gm().gameObject().getComponent<TriggerScript>()->StayinParking();  // the level's own goal
  seconds(4.1);
  EXPECT_EQ(prefs.getInt(keys::Level), 5);
  EXPECT_EQ(prefs.getInt(keys::LostLevel), 0);
}

TEST_F(Skip, AnswersOfTheSkipPanel) {
  enum class Answer { Yes, No };
  struct Case {
    const char* what;
    Answer answer;
    bool adsLoaded;
    double watched;  // seconds the ad is watched before its close is pressed (the ad runs 2 s)
    bool wins;
    bool popup;      // "No video right now"
    bool failed;
  } cases[] = {
      {"Yes, the ad watched to its end", Answer::Yes, true, 2.5, true, false, false},
      {"Yes, the ad closed early", Answer::Yes, true, 0.5, false, false, false},
      {"Yes, no ad to show", Answer::Yes, false, 0, false, true, false},
      {"No, the rabbit alive: play goes on", Answer::No, true, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(c.adsLoaded);
    prefs.setInt(keys::LostLevel, 3);
    startLevel(2);
    seconds(0.5);
    gm().SkipWindow();
    ASSERT_TRUE(shown("SkipBox"));
    EXPECT_FALSE(gm().playerControlsLive());
    if (c.answer == Answer::Yes) {
      gm().SkipYes();
      world->step(0.1);
      EXPECT_EQ(onScreen(), c.adsLoaded ? AdvertManager::_rewardedInterstitialId : "");
      EXPECT_EQ(shown("NoVideo"), c.popup);
      if (c.adsLoaded) {
        seconds(c.watched);
        ASSERT_TRUE(services->pressClose());
      } else {
        gm().NotAvilableOff();
      }
    } else {
      gm().SkipNO();
    }
    EXPECT_FALSE(shown("SkipBox"));
    seconds(3.1);
    EXPECT_EQ(shown("Failed"), c.failed);
    if (!c.wins && !c.failed) {
      EXPECT_TRUE(gm().playerControlsLive()) << "back in the level";
      EXPECT_TRUE(world->findObject("LookPad")->getComponent<Canvas>()->enabled());
    }
    seconds(1.0);
    EXPECT_EQ(shown("Success"), c.wins);
    EXPECT_EQ(prefs.getInt(keys::Level), c.wins ? 3 : 2);
    EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500) << "a skip pays no coins";
    if (c.wins) {
      EXPECT_FALSE(shown("Reward"));
    }
    world.reset();
  }
}

}  // namespace
}  // namespace bt::test
