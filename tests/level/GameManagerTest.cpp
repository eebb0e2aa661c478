/*
 * Runs the game controller in a cut-down scene and checks what it does to the scene, the clock and
 * the stored progress. sceneText writes the scene as JSON; GameScene registers the component types
 * and services, loads that text and steps the world at 60 frames a second. The stored level and
 * mode have to be set before load(), because the controller sets up its level from them as it
 * starts. The tests then follow a level through its opening flight, info panel, play and closing
 * panel. The last ones swap in other stores to see what reaches the disk, and when.
 */
#include <gtest/gtest.h>

#include <limits>

#include "boot/Register.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "level/Register.h"
#include "missions/Register.h"
#include "missions/T_Text.h"
#include "missions/TriggerScript.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/camera/FollowCamera.h"
#include "platform/system/LinkOpener.h"
#include "platform/ui/Button.h"
#include "platform/input/InputKit.h"
#include "platform/ui/UiSystem.h"
#include "support/KillAtEachSync.h"
#include "support/LogCapture.h"
#include "support/RecordingPrefStore.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// A game scene cut down to what the controller touches.
std::string sceneText(const std::string& gmFields = "") {
  std::string levels, spawns, cuts;
  for (int i = 0; i < 15; ++i) {
    // The roots start active, so a root found off was switched off by the controller, and one
    // still on in free mode was left alone. Each entry ends in a comma because more objects follow
    // it in the same array.
    levels += R"({"id": "L)" + std::to_string(i) + R"(", "name": "Level)" + std::to_string(i) + R"(", "active": true},)";
    // Spawn i stands at x = 10 * i, so a position tells which level's spawn was used.
    spawns += R"({"id": "S)" + std::to_string(i) + R"(", "name": "Spawn)" + std::to_string(i) + R"(", "position": [)" +
              std::to_string(i * 10) + R"(, 0, 5], "rotation": [0, 90, 0]},)";
  }
  // There are sixteen cut scenes for fifteen levels: free mode runs as number 15, one past the
  // last story level. They share one flight, from z = -10 to z = 0.
  for (int i = 0; i < 16; ++i) cuts += std::string(i ? "," : "") + R"({"StartPoint": "camStart", "TargetPoint": "camTarget"})";
  std::string levelRefs, spawnRefs;
  for (int i = 0; i < 15; ++i) {
    levelRefs += std::string(i ? "," : "") + "\"L" + std::to_string(i) + "\"";
    spawnRefs += std::string(i ? "," : "") + "\"S" + std::to_string(i) + "\"";
  }
  // gmFields is pasted in behind the last field of the controller, so a text that is not empty
  // must begin with a comma.
  return R"({"objects": [)" + levels + spawns + R"(
    {"id": "free", "name": "FreeLevel", "active": false},
    {"id": "player", "name": "Player", "tag": "Player"},
    {"id": "mate", "name": "Mate", "active": false},
    {"id": "camStart", "name": "CamStart", "position": [0, 10, -10]},
    {"id": "camTarget", "name": "CamTarget", "position": [0, 10, 0]},
    {"id": "main", "name": "MainCamera", "components": [ {"type": "Camera"}, {"type": "FollowCamera"} ]},
    {"id": "cut", "name": "CutCamera", "active": false, "components": [ {"type": "Camera"} ]},
    {"name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
      {"id": "buttons", "name": "Buttons", "components": [ {"type": "Canvas"} ]},
      {"id": "joystick", "name": "Joystick"},
      {"id": "act0", "name": "Act0"}, {"id": "act1", "name": "Act1"},
      {"id": "success", "name": "Success", "active": false, "components": [ {"type": "Image"} ], "children": [
        {"id": "next", "name": "Next", "components": [ {"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [ {"target": "gm", "component": "GameManager", "op": "SuccessNext"} ]}} ]} ]},
      {"id": "mode", "name": "ModeBox", "active": false, "components": [ {"type": "Image"} ]},
      {"id": "failed", "name": "Failed", "active": false, "components": [ {"type": "Image"} ]},
      {"id": "pause", "name": "Pause", "active": false, "components": [ {"type": "Image"} ]},
      {"id": "settings", "name": "Settings", "active": false, "components": [ {"type": "Image"} ]},
      {"id": "rate", "name": "Rate", "active": false},
      {"id": "info", "name": "Info", "active": false, "components": [ {"type": "Image"} ], "children": [
        {"id": "infoText", "name": "InfoText", "components": [ {"type": "Text"},
          {"type": "T_Text", "fields": {"MyText": "infoText", "Gm": "gm"}} ]} ]},
      {"id": "timer", "name": "Timer", "components": [ {"type": "Text"} ]},
      {"id": "health", "name": "HealthBar", "active": false} ]},
    {"id": "gm", "name": "GameManager", "components": [
      {"type": "GameManager", "fields": {
        "Levels": [)" + levelRefs + R"(], "Freelevel": "free", "PlayerSpawnPosition": [)" + spawnRefs + R"(],
        "CfppButtons": ["act0", "act1"], "Player": "player", "Mate": "mate", "Joystick": "joystick",
        "HealthBar": "health", "MainCamera": "main", "CutSceneCam": "cut", "SuccessBox": "success",
        "ModeBox": "mode", "FailedBox": "failed", "PauseBox": "pause", "SettingBox": "settings", "RateBox": "rate", "InfoBox": "info",
        "ButonsCanvas": "buttons", "TimerText": "timer", "CutSceneNo": [)" + cuts + R"(])" + gmFields + R"(}},
      {"type": "CLProgress"}, {"type": "TriggerScript"} ]}
  ]})";
}

struct GameScene : ::testing::Test {
  // The world is given a pointer to this registry, so the registry must outlive it.
  TypeRegistry types;
  MemoryPrefStore prefs;
  // Keeps the addresses it is asked to open, so that a test can read them.
  RecordingLinkOpener links;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<InputKit> input;
  LogCapture logs;
  GameScene() {
    // The scene text names its components by type, so the types must be registered before the
    // first load.
    registerUiComponents(types);
    registerBootComponents(types);
    registerKitComponents(types);
    registerLevelComponents(types);
    registerMissionComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    world->setService<PrefStore>(&prefs);
    world->setService<LinkOpener>(&links);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    input = std::make_unique<InputKit>(*world);
    world->setService(input.get());
    for (const char* name : {"MainScene", "Loading", "splash", "LevelSelector"}) world->registerScene(name, "none.json");
  }
  // The world goes first: its components let go of the services on their way out.
  ~GameScene() override { world.reset(); }
  // A test may load more than once. The table tests do so to get a fresh scene and controller for
  // each row.
  void load(const std::string& gmFields = "") { ASSERT_TRUE(world->loadSceneFromText(sceneText(gmFields), "game.json")); }
  void seconds(double s) {
    // Adding a half before the cut to int rounds to the nearest frame, so 0.05 s is int(3.5) = 3
    // frames. Without it a product just under a whole number would lose a frame.
    for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) world->step(1.0 / 60.0);
  }
  // Looked up on each call, so after another load() it gives the new scene's controller. A
  // reference kept from before the load would not follow.
  GameManager& gm() { return *GameManager::Instance; }
  // findObject passes over inactive objects, so a result means that the object exists and is
  // switched on.
  bool on(const char* name) { return world->findObject(name) != nullptr; }
};

TEST_F(GameScene, FreshStoreStartsLevelZeroWithItsRootOnAndThePlayerOnItsSpawn) {
  // Nothing is stored yet, and a missing level key reads as level 0.
  load();
  seconds(0.1);
  EXPECT_EQ(gm().ID, 0);
  EXPECT_TRUE(on("Level0"));
  for (int i = 1; i < 15; ++i) EXPECT_FALSE(on(("Level" + std::to_string(i)).c_str()));
  EXPECT_NEAR(gm().Player->position().x, 0.0f, 1e-4f);
  EXPECT_EQ(gm().InfoString, "Eat food and understand controls for better experience.");
  EXPECT_FALSE(on("Joystick"));
  // Three frames into a level, or six as here, the opening flight is still on: the cut camera is
  // active in place of the main one and the controls are hidden.
  EXPECT_TRUE(gm().StartScene);
  EXPECT_TRUE(on("CutCamera"));
  EXPECT_FALSE(on("MainCamera"));
}

TEST_F(GameScene, LevelSetupTable) {
  struct Case { int level; bool mateOn; bool health; const char* info; };
  // The texts are compared to the letter: the one for level 9 ends in a full stop and the one for
  // level 14 does not.
  const Case cases[] = {
      {4, true, false, "Follow the checkpoints and take your partner at Home."},
      {9, true, true, "Find Enemies and kill them before they attack on you."},
      {14, true, false, "Find Enemies and kill them before they attack on you"},
      {5, false, false, "Collect and take food back to your home."},
      {6, false, true, "Your Kids are born now protect them from enemies."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    prefs.setInt(keys::Level, c.level);
    load();
    seconds(0.05);
    EXPECT_EQ(on("Mate"), c.mateOn);
    if (c.mateOn) {
      // The mate stands 2 to the side and 2 further on from the player's spawn: in level 4 the
      // spawn is (40, 0, 5) and the mate is at (42, 0, 7).
      EXPECT_NEAR(glm::distance(gm().Mate->position(), Vec3(c.level * 10 + 2, 0, 7)), 0.0f, 1e-4f);
    }
    EXPECT_EQ(on("HealthBar"), c.health);
    EXPECT_EQ(gm().InfoString, c.info);
  }
}

TEST_F(GameScene, FreeModeKeepsTheStoredLevelInTheStartEventAndTouchesNoStoryRoot) {
  prefs.setInt(keys::Level, 6);
  // The mode outranks the stored level: with Mode at 1 the 6 above does not choose the level.
  prefs.setInt(keys::Mode, 1);
  load();
  seconds(0.05);
  EXPECT_EQ(gm().ID, 15);
  EXPECT_TRUE(on("FreeLevel"));
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(on(("Level" + std::to_string(i)).c_str()));  // untouched
  EXPECT_EQ(gm().InfoString, "This your free level enjoy as much as you can.");
}

TEST_F(GameScene, FlightLandsOnItsTargetAndTheInfoPanelOpensAtItsTime) {
  load();
  seconds(3.05);  // 10 units at 2 per second would take 5 s: the panel opens at 3 s wherever the camera is
  EXPECT_FALSE(gm().StartScene);
  EXPECT_TRUE(on("Info"));
  EXPECT_TRUE(on("MainCamera"));
  EXPECT_FALSE(on("CutCamera"));
  // The sum is -4, short of the target at 0, so the panel did cut the flight off. A frame moves
  // the camera 1/30, so the tolerance allows for three frames.
  EXPECT_NEAR(gm().CutSceneCam->transform().position().z, -10.0f + 2.0f * 3.0f, 0.1f);
}

TEST_F(GameScene, TypewriterTypesThenPausesAndConfirmResumesWithControls) {
  load();
  seconds(3.1);
  auto* text = world->findObject("InfoText")->getComponent<Text>();
  const std::string full = gm().InfoString;
  // A letter every 0.04 s, which at 60 frames a second is every third frame.
  int frames = 0;
  // The bound of 600 frames ends the loop if the text never completes. The 55 letters of level 0
  // need about 165 frames.
  while (text->text != full && frames < 600) {
    world->step(1.0 / 60.0);
    ++frames;
  }
  EXPECT_EQ(text->text, full);
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  // The game pauses about 3 s after the last letter, which leaves time to read: still running at
  // 2.9 s, stopped at 3.1 s.
  seconds(2.9);
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  seconds(0.2);
  EXPECT_FLOAT_EQ(world->timeScale(), 0.0f);
  gm().InfoOK();
  EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  EXPECT_FALSE(on("Info"));
  EXPECT_TRUE(on("Joystick"));
  EXPECT_TRUE(on("Act0"));
}

TEST_F(GameScene, SuccessScheduleAndProgressWithTheButtonsHeldUntilTheWrite) {
  // A replay of an earlier level: the win moves Level from 3 to 4, while SavedLevel, already at 7,
  // must not drop.
  prefs.setInt(keys::Level, 3);
  prefs.setInt(keys::SavedLevel, 7);
  prefs.setInt(keys::TotalMoney, 500);
  load();
  seconds(3.1);  // after the opening flight
  gm().InfoOK();  // closing the panel also stops the typewriter before it pauses the game
  ASSERT_TRUE(on("MainCamera"));
  // The win starts a schedule that the checks below bracket: the panel and the coins come at about
  // 3 s, the progress write at about 4 s, and the main camera is back by 6.1 s.
  gm().gameObject().getComponent<TriggerScript>()->StayinParking();
  EXPECT_FALSE(on("MainCamera"));
  seconds(2.9);
  EXPECT_FALSE(on("Success"));
  seconds(0.2);  // 3.1 s
  EXPECT_TRUE(on("Success"));
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 700);
  EXPECT_EQ(prefs.getInt(keys::Level), 3);  // not yet written
  GameObject& next = *world->findObject("Next");
  // Fails only if the tap was taken and also led out of the scene. Level is still the old one at
  // this point, so leaving now would be leaving before the win is written.
  EXPECT_FALSE(ui->tap(next) && world->currentScene() != "game.json");
  EXPECT_FALSE(next.getComponent<Button>()->isInteractable());
  seconds(1.0);  // 4.1 s
  EXPECT_EQ(prefs.getInt(keys::Level), 4);
  EXPECT_EQ(prefs.getInt(keys::SavedLevel), 7);
  EXPECT_TRUE(next.getComponent<Button>()->isInteractable());
  EXPECT_FALSE(on("MainCamera"));
  seconds(2.0);  // 6.1 s
  EXPECT_TRUE(on("MainCamera"));
  // Completepop is also the way back from the rating dialog, so it can run twice for one win and
  // must pay once.
  gm().Completepop();  // a second pass pays nothing more
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 700);
}

TEST_F(GameScene, RatingDialogComesFirstOnlyInLevelsFourNineFourteenUntilRated) {
  struct Case { int level; int rated; bool dialog; };
  const Case cases[] = {{4, 0, true}, {9, 0, true}, {14, 0, true}, {4, 1, false}, {3, 0, false}, {13, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // Clears what the row before stored, so that each row starts from its own two keys.
    prefs.deleteAll();
    prefs.setInt(keys::Level, c.level);
    prefs.setInt(keys::Rated, c.rated);
    load();
    seconds(0.05);
    // Called directly, the box opens at once, without the three seconds that follow a real win.
    gm().ShowSuccessBox();
    EXPECT_EQ(on("Rate"), c.dialog);
    // Either the dialog or one of the two closing panels is up, never both and never neither.
    EXPECT_EQ(on("Success") || on("ModeBox"), !c.dialog);
    if (c.level == 14 && !c.dialog) {
      EXPECT_TRUE(on("ModeBox"));
    }
  }
}

TEST_F(GameScene, WinningLevelFourteenOpensFreeModeAndShowsTheModeBox) {
  prefs.setInt(keys::Level, 14);
  prefs.setInt(keys::SavedLevel, 14);
  // Level 14 is one of the rating levels. Without this key the rating dialog would come up in
  // place of the mode box.
  prefs.setInt(keys::Rated, 1);
  load();
  seconds(0.05);
  gm().gameObject().getComponent<TriggerScript>()->StayinParking();
  seconds(4.2);
  EXPECT_TRUE(on("ModeBox"));
  EXPECT_FALSE(on("Success"));
  EXPECT_EQ(prefs.getInt(keys::ModeLock), 1);
  // 15 is one past the last story level, and both keys move there together.
  EXPECT_EQ(prefs.getInt(keys::Level), 15);
  EXPECT_EQ(prefs.getInt(keys::SavedLevel), 15);
}

TEST_F(GameScene, ReplayFromTheSuccessPanelPlaysTheSameLevelWithoutLoweringSavedLevel) {
  prefs.setInt(keys::Level, 6);
  prefs.setInt(keys::SavedLevel, 6);
  load();
  seconds(0.05);
  // Raises both keys from 6 to 7. The restart then takes Level back to 6 for the replay and leaves
  // SavedLevel at 7, so the level just opened stays open.
  gm().LevelUP();
  EXPECT_EQ(prefs.getInt(keys::Level), 7);
  gm().SuccessRestart();
  EXPECT_EQ(prefs.getInt(keys::Level), 6);
  EXPECT_EQ(prefs.getInt(keys::SavedLevel), 7);
}

TEST_F(GameScene, CountdownRoundsHalvesToEvenAndEndsInSuccess) {
  load(R"(, "TimeBool": true, "TimeCount": 2.5)");
  seconds(1.0 / 60.0);
  auto* timer = world->findObject("Timer")->getComponent<Text>();
  // 2.5 - 1/60 = 2.483 -> "2"
  EXPECT_EQ(timer->text, "2");
  struct Case { float value; const char* shown; };
  for (const Case& c : {Case{0.5f, "0"}, Case{1.5f, "2"}, Case{3.5f, "4"}, Case{2.5f, "2"}}) {
    // The step takes one frame off before the text is written, so one frame is added here to land
    // on the half. Halves go to the even neighbour: 0.5 shows 0, 1.5 shows 2, and 2.5 shows 2
    // again.
    gm().TimeCount = c.value + 1.0f / 60.0f;
    world->step(1.0 / 60.0);
    EXPECT_EQ(timer->text, c.shown) << c.value;
  }
  // Running out of time ends the level as a win, not a loss. The player also loses the Player tag
  // it had in the scene.
  gm().TimeCount = 0.0f;
  world->step(1.0 / 60.0);
  EXPECT_FALSE(gm().TimeBool);
  EXPECT_EQ(gm().Player->gameObject().tag(), "Untagged");
  // The panel follows the end of the countdown by the same three seconds as after any other win.
  seconds(3.2);
  EXPECT_TRUE(on("Success"));
  EXPECT_FALSE(on("Failed"));
}

TEST_F(GameScene, FailurePanelOpensThreeSecondsAfterADeath) {
  load();
  seconds(0.05);
  gm().ShowFailedBox();
  seconds(2.9);
  EXPECT_FALSE(on("Failed"));
  seconds(0.2);
  EXPECT_TRUE(on("Failed"));
  EXPECT_FALSE(on("Joystick"));
}

TEST_F(GameScene, InfoConfirmSetsTheCloseFollowCameraOnlyInLevelsElevenAndTwelve) {
  // Level 13 is the counterpart: confirming there must leave the follow distance as it was before.
  for (int level : {11, 13}) {
    prefs.setInt(keys::Level, level);
    load();
    seconds(0.05);
    // Fetched again after each load, since the camera belongs to the scene just loaded.
    auto* follow = gm().MainCamera->gameObject().getComponent<FollowCamera>();
    const float before = follow->distance;
    gm().InfoOK();
    if (level == 11) {
      EXPECT_FLOAT_EQ(follow->distance, 5.0f);
      EXPECT_FLOAT_EQ(follow->maxDistance, 12.0f);
      EXPECT_FLOAT_EQ(follow->minDistance, 4.0f);
      EXPECT_FLOAT_EQ(follow->targetHeight, 1.5f);
    } else {
      EXPECT_FLOAT_EQ(follow->distance, before);
    }
  }
}

TEST_F(GameScene, EscapeBacksOutOfTheSettingsAndTogglesThePause) {
  struct Case {
    const char* up;  // shown before the press
    bool pauseAfter, settingsAfter;
  } cases[] = {{nullptr, true, false}, {"Pause", false, false}, {"Settings", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up ? c.up : "nothing");
    load();
    // By now the level 0 text has been typed and the pause after it has set in: 3 s to the panel,
    // about 2.75 s of typing and 3 s of waiting make about 8.75 s. InfoOK then starts the clock
    // again.
    seconds(9.0);  // past the flight
    gm().InfoOK();
    // findObject does not see inactive objects, so the closed panel is reached through its
    // parent's transform.
    if (c.up) world->findObject("Canvas")->transform().find(c.up)->gameObject().setActive(true);
    // The key stays down for six frames. A toggle on each frame would flip the panel an even
    // number of times and leave it as it was.
    input->script().pressKey(Key::Escape);
    seconds(0.1);  // held: one press does one thing
    input->script().releaseKey(Key::Escape);
    seconds(0.05);
    EXPECT_EQ(on("Pause"), c.pauseAfter);
    EXPECT_EQ(on("Settings"), c.settingsAfter);
    // The clock runs on in each of the three cases, also in the first, where the pause panel is
    // up.
    EXPECT_FLOAT_EQ(world->timeScale(), 1.0f);
  }
}

TEST_F(GameScene, RateUsOpensTheStorePage) {
  load();
  gm().RateUs();
  ASSERT_EQ(links.opened.size(), 1u);
  EXPECT_EQ(links.opened[0], "market://details?id=com.pellwick.burrowtide");
}

// What a won level leaves on the disk: its coins, "Level" and "SavedLevel" in
// the progress write's commit, so a kill between the success panel and the
// write pays nothing and raises nothing.
struct WinSave : GameScene {
  RecordingPrefStore store;
  // Takes the place of the base's store before a scene is loaded, so the tests below set and read
  // store and not prefs.
  WinSave() { world->setService<PrefStore>(&store); }
};

TEST_F(WinSave, TheCoinsAndTheLevelOfAWinLandInOneCommit) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* what;
    int level;
    int32_t balance;
    int32_t wantBalance;
    bool modeLock;
  };
  // A win pays 200. From kTop - 100 the sum would pass the top of int32_t, so the balance stops at
  // kTop and does not wrap to a negative one.
  const Case cases[] = {
      {"level 3", 3, 500, 700, false},
      {"level 14 opens free mode in the same commit", 14, 0, 200, true},
      {"a balance at the top of the range saturates", 3, kTop - 100, kTop, false},
      {"a balance already at the top stays there", 5, kTop, kTop, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.deleteAll();
    // Rated is set so that level 14 goes straight to its panel and not to the rating dialog.
    store.setInts({{keys::Level, c.level}, {keys::SavedLevel, c.level}, {keys::TotalMoney, c.balance},
                   {keys::Rated, 1}});
    load();
    seconds(0.05);
    gm().gameObject().getComponent<TriggerScript>()->StayinParking();
    seconds(3.1);
    // At 3.1 s the new balance can be read from the store but has not been committed. The two
    // lines differ in the rows where the balance can still grow.
    EXPECT_EQ(store.getInt(keys::TotalMoney), c.wantBalance) << "the player sees the coins at once";
    EXPECT_EQ(store.onDisk()[keys::TotalMoney], c.balance) << "but a kill now keeps the old balance";
    seconds(1.0);
    // The whole commit is compared, so an extra key fails the test just as a missing one does. For
    // the first row it is Level 4, SavedLevel 4, TotalMoney 700 and one win for the player.
    const RecordingPrefStore::Commit want = [&] {
      RecordingPrefStore::Commit w{{keys::Level, c.level + 1}, {keys::SavedLevel, c.level + 1},
                                   {keys::TotalMoney, c.wantBalance}};
      if (c.modeLock) w[keys::ModeLock] = 1;
      // The first win with whoever of the family came along rides the same commit.
      w[keys::FamilyLevelsKeys[0]] = 1;
      // Of the levels in this table only 14 has the mate along, so only there does the second
      // family key join in.
      if (c.level == 14) w[keys::FamilyLevelsKeys[1]] = 1;
      return w;
    }();
    ASSERT_FALSE(store.commits.empty());
    EXPECT_EQ(store.commits.back(), want);
  }
}

TEST_F(WinSave, WhileTheRatingDialogIsOpenTheCoinsGoWithTheStoredLevel) {
  store.setInts({{keys::Level, 4}, {keys::SavedLevel, 4}, {keys::TotalMoney, 100}});
  load();
  seconds(0.05);
  gm().gameObject().getComponent<TriggerScript>()->StayinParking();
  // Past the progress write at about 4 s with the dialog still up, which shows that the write does
  // not wait for an answer.
  seconds(4.2);
  ASSERT_TRUE(on("Rate"));
  EXPECT_EQ(store.commits.back(),
            (RecordingPrefStore::Commit{{keys::Level, 5}, {keys::SavedLevel, 5}, {keys::TotalMoney, 300},
                                        {keys::FamilyLevelsKeys[0], 1}, {keys::FamilyLevelsKeys[1], 1}}));
  // Counted before the dialog closes, so that even a commit repeating the same values would show.
  const size_t commits = store.commits.size();
  gm().RateBox->setActive(false);
  gm().Completepop();  // the dialog's way back to the success panel
  EXPECT_EQ(store.getInt(keys::TotalMoney), 300) << "paid once";
  EXPECT_EQ(store.commits.size(), commits) << "closing the dialog has nothing left to save";
}

// A rating level won with the dialog left open past the progress write and
// then closed, the game killed at each store sync: the level and its coins are
// all old or all new, and the coins are paid once.
TEST_F(GameScene, ARatingLevelsWinKilledAtAnySyncIsAllOldOrAllNew) {
  TempDir dir;
  KillAtEachSync kill;
  // Puts the store at a known start: level 4, not yet rated, with 100 coins.
  kill.reset = [](PrefStore& s) {
    s.deleteAll();
    s.setInts({{keys::Level, 4}, {keys::SavedLevel, 4}, {keys::TotalMoney, 100}});
  };
  // Plays the whole win on the store handed in. Setting the service and loading again gives that
  // store a new controller, so nothing carries over in memory from an earlier run.
  kill.play = [&](PrefStore& s) {
    world->setService<PrefStore>(&s);
    load();
    seconds(0.05);
    gm().gameObject().getComponent<TriggerScript>()->StayinParking();
    seconds(3.1);
    // Without the dialog the scenario was not reached, and false reports the run as not played
    // through.
    if (!on("Rate")) return false;
    // Runs to about 8.1 s after the win, well past the write at about 4 s, with the dialog open
    // the whole time.
    seconds(5.0);
    gm().RateBox->setActive(false);
    gm().Completepop();
    seconds(0.5);
    return true;
  };
  kill.check = [](PrefStore& s, bool finished) {
    const int level = s.getInt(keys::Level), saved = s.getInt(keys::SavedLevel), coins = s.getInt(keys::TotalMoney);
    // The two outcomes allowed are (4, 4, 100) and (5, 5, 300). A mix such as level 5 with 100
    // coins matches neither, and nor does a double payment, which would make 500.
    const bool old = level == 4 && saved == 4 && coins == 100;
    const bool won = level == 5 && saved == 5 && coins == 300;
    EXPECT_TRUE(old || won) << "Level " << level << ", SavedLevel " << saved << ", TotalMoney " << coins;
    // A run played to its end must show the win; the old state is accepted only after a kill.
    if (finished) {
      EXPECT_TRUE(won);
    }
  };
  EXPECT_GT(kill.run(dir.path()), 0) << "the win made no sync: nothing was tested";
}

}  // namespace
}  // namespace bt::test
