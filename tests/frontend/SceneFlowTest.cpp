// The real front-end scenes, with the game's services, driven by taps: the
// menu, through the level selection to the game's loading screen, and the
// shop's browsing and play.
#include <gtest/gtest.h>

#include <chrono>

#include "frontend/DailyReward.h"
#include "frontend/LevelSelection.h"
#include "level/PrefKeys.h"
#include "platform/input/InputKit.h"
#include "platform/scene/Material.h"
#include "platform/services/Clock.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiSystem.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

// The helpers work on names that appear in the real scenes. An object that is hidden counts as
// missing: findObject() gives null for it, so tap() returns false and textOf() returns its
// placeholder text.
struct RealScenes : ::testing::Test, ServicedWorld {
  RealScenes() : ServicedWorld("bt-frontend-flow") {}
  // The daily reward is not due today, so its panel stays out of the way.
  void rewardCollectedToday() {
    // Uses the world's own clock if it has one, because the reward compares days on that clock.
    // The stored value is the next day on which a reward is due, so today plus one means nothing
    // is owed today.
    const auto now = world->service<Clock>() ? world->service<Clock>()->now() : std::chrono::system_clock::now();
    prefs.setInt(keys::NextDay, DailyReward::dayOfYear(now) + 1);
  }
  // The time is an upper limit and not a wait: the scene is checked before each frame and once
  // more after the last, so the call returns as soon as the scene is reached.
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
  // Enters the level directly and reads the texture from the shared duck material, which is how a
  // skin that was merely browsed would show up there.
  std::string wornInLevel() {
    EXPECT_TRUE(world->loadSceneNow("MainScene"));
    seconds(0.1);
    return world->service<MaterialLibrary>()->get("duck").mainTexture();
  }
  std::string textOf(const char* name) {
    GameObject* o = world->findObject(name);
    const Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "(not shown)";
  }
  // Steps a little longer after the release, so that the next press is seen as a new one.
  void holdBack(double s) {
    world->service<InputKit>()->script().pressKey(Key::Escape);
    seconds(s);
    world->service<InputKit>()->script().releaseKey(Key::Escape);
    seconds(0.05);
  }
};

// The shop's material is shared with the level: what was only browsed, or
// not bought, must not be worn there, however the shop is left.
struct SkinCase {
  const char* name;
  std::vector<std::string> owned;  // skin keys holding 1 before the visit
  int chosen;                      // "goto_player" before the visit
  int browse;                      // presses of next
  const char* mark;                // the shown stand's mark after browsing: its state, or its price alone
  const char* leave;               // "Home", "Back" (the key) or "Play"
  const char* worn;                // the level's skin texture
};

// One visit to the shop per SkinCase: set up ownership and choice, browse, leave by one of three
// ways, then look at the material both in the next scene and in the level.
class ShopToLevel : public RealScenes, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(ShopToLevel, TheLevelWearsTheOwnedChosenSkin) {
  const SkinCase& c = GetParam();
  // With no money, no skin can be bought along the way, so ownership stays as the case sets it.
  prefs.setInt(keys::TotalMoney, 0);
  for (const std::string& k : c.owned) prefs.setInt(k, 1);
  prefs.setInt(keys::GotoPlayer, c.chosen);
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  seconds(1.0);
  for (int i = 0; i < c.browse; ++i) {
    ASSERT_TRUE(tap("NextButton"));
    seconds(0.2);
  }
  const std::string state = textOf("StandState"), price = textOf("PriceText");
  // A stand shows either its state or its price, never both, which is why a single mark per case
  // is enough.
  EXPECT_TRUE(state == "(not shown)" || price == "(not shown)") << "the state \"" << state << "\" beside the price";
  EXPECT_EQ(state != "(not shown)" ? state : price, c.mark);
  const std::string leave = c.leave;
  if (leave == "Home") {
    ASSERT_TRUE(tap("BackButton"));
  } else if (leave == "Back") {
    holdBack(0.1);
  } else {
    ASSERT_TRUE(tap("PlayButton"));
  }
  ASSERT_TRUE(runUntil(leave == "Play" ? "LevelSelector" : "MainMenu", 10.0));
  // Checked before the level loads, since loading it could correct the texture and hide a skin
  // that the shop left behind.
  EXPECT_EQ(world->service<MaterialLibrary>()->get("duck").mainTexture(), c.worn) << "on the shared material";
  EXPECT_EQ(wornInLevel(), c.worn);
}

// Browsing starts at skin 0 whatever was chosen, so the number of presses is the index of the
// stand shown. Skin N is owned through the key "duck" followed by N plus 1: duck3 owns skin2. Only
// Play changes the choice, as OwnedSkinPlayed goes from 0 to 2. A chosen skin that is not owned,
// or an index such as 9 outside the five, falls back to skin0.
INSTANTIATE_TEST_SUITE_P(
    Skins, ShopToLevel,
    ::testing::Values(SkinCase{"LockedSkinLeftByHome", {}, 0, 2, "4000", "Home", "skin0"},
                      SkinCase{"LockedSkinLeftByTheBackKey", {"duck2"}, 1, 3, "6000", "Back", "skin1"},
                      SkinCase{"OwnedSkinLeftWithoutPlay", {"duck2", "duck3"}, 1, 2, "Owned", "Home", "skin1"},
                      SkinCase{"ChosenSkinStillSelected", {"duck3"}, 2, 2, "Selected", "Home", "skin2"},
                      SkinCase{"OwnedSkinPlayed", {"duck3"}, 0, 2, "Owned", "Play", "skin2"},
                      SkinCase{"ChosenButNotOwned", {}, 3, 3, "6000", "Home", "skin0"},
                      SkinCase{"ChosenOutOfRange", {"duck2"}, 9, 1, "Owned", "Home", "skin0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Preferences survive restart() but the material does not: it is back at skin0 until the level
// applies the stored choice. Three presses of next reach skin3, which is owned through duck4.
TEST_F(RealScenes, TheChosenSkinIsWornAgainAfterARestart) {
  prefs.setInt("duck4", 1);
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  seconds(1.0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tap("NextButton"));
    seconds(0.2);
  }
  ASSERT_TRUE(tap("PlayButton"));
  ASSERT_TRUE(runUntil("LevelSelector", 10.0));
  restart();
  EXPECT_EQ(world->service<MaterialLibrary>()->get("duck").mainTexture(), "skin0") << "a fresh start";
  EXPECT_EQ(wornInLevel(), "skin3");
  ASSERT_TRUE(world->loadSceneNow("InAppPurchase"));
  seconds(1.0);
  EXPECT_EQ(textOf("StandState"), "Owned") << "skin 0, owned but not the chosen one";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tap("NextButton"));
    seconds(0.2);
  }
  EXPECT_EQ(textOf("StandState"), "Selected");
}

// Button names count from 1 and saved progress from 0. A SavedLevel of 1 therefore opens Level1
// and Level2, while Level4 has index 3 and needs level 3 to be won first.
TEST_F(RealScenes, ALockedLevelSaysWhichLevelOpensIt) {
  prefs.setInt(keys::SavedLevel, 1);
  ASSERT_TRUE(world->loadSceneNow("LevelSelector"));
  seconds(0.5);
  ASSERT_TRUE(tap("StoryMode"));
  // Long enough for the ad-wait panel to finish; the level buttons can be tapped only after that.
  seconds(3.5);
  EXPECT_EQ(world->findObject("LockedNotice"), nullptr);
  ASSERT_TRUE(tap("Level4"));
  seconds(0.1);
  EXPECT_EQ(textOf("LockedNotice"), "Win level 3 to open this one");
  EXPECT_EQ(world->currentScene(), "LevelSelector");
  seconds(CLManager::kNoticeSeconds);
  EXPECT_EQ(world->findObject("LockedNotice"), nullptr) << "a short notice";
  ASSERT_TRUE(tap("Level2"));
  EXPECT_TRUE(runUntil("Loading", 2.0)) << "an open level opens";
}

// Back is pressed in three states: while the reward is still pending, while it is shown, and after
// it was put off. Only the last may open the exit dialog, so the pending wait has to block it just
// as the visible panel does.
TEST_F(RealScenes, BackDuringTheRewardWaitDoesNotStackTheExitDialog) {
  ASSERT_TRUE(world->loadSceneNow("MainMenu"));
  holdBack(0.3);  // inside the reward's half-second wait
  seconds(0.5);
  EXPECT_EQ(world->findObject("ExitCanvas"), nullptr);
  ASSERT_NE(world->findObject("RewardsPanel"), nullptr);
  EXPECT_NE(world->findObject("Day1Collect"), nullptr) << "the due card says what pressing it does";
  EXPECT_EQ(world->findObject("Day2Collect"), nullptr);
  holdBack(0.1);
  EXPECT_EQ(world->findObject("ExitCanvas"), nullptr) << "nor over the shown reward";
  ASSERT_TRUE(tap("RewardsLater"));
  holdBack(0.1);
  EXPECT_NE(world->findObject("ExitCanvas"), nullptr) << "once the reward is closed, back opens the dialog";
}

TEST_F(RealScenes, TheMenuLeadsThroughTheLevelSelectionIntoTheGame) {
  // Without this, the daily reward panel would open over the menu and get in the way of the tap on
  // Play.
  rewardCollectedToday();
  ASSERT_TRUE(world->loadSceneNow("MainMenu"));
  seconds(1.0);
  ASSERT_TRUE(tap("PlayButton"));
  ASSERT_TRUE(runUntil("LevelSelector", 20.0)) << "the menu's loading screen leads to the level selection";
  seconds(0.5);
  ASSERT_TRUE(tap("StoryMode"));
  seconds(3.5);  // the ad-wait panel
  ASSERT_NE(world->findObject("LevelPanel"), nullptr);
  // A marker value: the tap on the locked Level2 must leave the 7 alone, and the open Level1 must
  // replace it with its index, 0.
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
  // The result is ignored on purpose, as what counts is that the balance stays at zero whether or
  // not the tap lands.
  tap("Day2");  // not due yet: nothing is paid
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 0);
  ASSERT_TRUE(tap("Day1"));
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 500);
  ASSERT_TRUE(tap("CollectedOk"));
  EXPECT_EQ(world->findObject("BlackPanel"), nullptr);
  ASSERT_TRUE(tap("ShopButton"));
  EXPECT_TRUE(runUntil("InAppPurchase", 2.0));
}

// Each press of next must put its skin on the shared material straight away. Going back until
// PrevButton disappears returns to skin 0, so Play then stores 0 and not the last skin browsed.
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
