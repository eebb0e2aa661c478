// The trace's word on whether the rabbit can be seen: true through ordinary
// play, and false for a camera that has a rock in the way, sits inside the
// rabbit or looks elsewhere. Headless runs of the real game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/world/Collider.h"
#include "support/TempDir.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

struct Line {
  long frame;  // the frame it was written after (headless frames are 1/60 s)
  nlohmann::json json;
};

std::vector<Line> readTrace(const std::filesystem::path& file) {
  std::vector<Line> lines;
  std::ifstream in(file);
  for (std::string text; std::getline(in, text);) {
    auto j = nlohmann::json::parse(text);
    lines.push_back({std::lround(j["t"].get<double>() * 60.0), std::move(j)});
  }
  return lines;
}

Options headless(const test::TempDir& dir, bool autoplay, long frames, const char* scene = "MainScene") {
  SqlitePrefStore::open(dir.path())->setInt("Level", 0);
  Options o;
  o.headless = true;
  o.autoplay = autoplay;
  o.scene = scene;
  o.dataDir = dir.path().string();
  o.frames = frames;
  o.traceFile = (dir.path() / "trace.jsonl").string();
  return o;
}

// The jungle's clock in the trace: a story level's hour holds, free roam's
// runs a day in 20 minutes; the weather is always one of its words.
TEST(TraceClock, AStoryLevelsHourHoldsAndFreeRoamsRunsADayInTwentyMinutes) {
  struct Case {
    const char* what;
    bool freeRoam;
  } cases[] = {{"story level 0, at dawn", false}, {"free roam", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir dir("bt-trace");
    // The bot reads the panels away: the clock stands still while one holds the game.
    Options o = headless(dir, true, 60 * 30);
    if (c.freeRoam) {
      auto store = SqlitePrefStore::open(dir.path());
      store->setInt("mode", 1);
      store->setInt("modelock", 1);
    }
    {
      Game game(o, assets());
      (void)game.run();  // stopped mid-level: the exit code speaks of a win
    }
    const auto lines = readTrace(dir.path() / "trace.jsonl");
    ASSERT_GT(lines.size(), 10u);
    // From the first line of play (past the opening flight and its panel) to the last.
    std::size_t playing = 1;
    while (playing < lines.size() && lines[playing].json["inputGated"] == true) ++playing;
    ASSERT_LT(playing + 5, lines.size());
    const Line& first = lines[playing];
    const Line& last = lines.back();
    for (const Line& l : lines) {
      ASSERT_TRUE(l.json["clock"].is_number()) << l.frame;
      const float h = l.json["clock"].get<float>();
      EXPECT_GE(h, 0.0f);
      EXPECT_LT(h, 24.0f);
      const std::string w = l.json["weather"].get<std::string>();
      EXPECT_TRUE(w == "clear" || w == "mist" || w == "rain") << w;
    }
    const double hours = last.json["clock"].get<double>() - first.json["clock"].get<double>();
    const double seconds = last.json["t"].get<double>() - first.json["t"].get<double>();
    if (c.freeRoam) {
      EXPECT_NEAR(hours, seconds * 24.0 / 1200.0, 0.01);
    } else {
      EXPECT_DOUBLE_EQ(hours, 0.0);
      EXPECT_NEAR(last.json["clock"].get<double>(), 6.8, 0.01);
    }
  }
}

TEST(TracePlayerVisible, TrueThroughOrdinaryPlay) {
  const test::TempDir dir("bt-trace");
  Game game(headless(dir, true, 60 * 45), assets());
  (void)game.run();  // stopped mid-level: the exit code speaks of a win
  int playing = 0;
  for (const Line& l : readTrace(dir.path() / "trace.jsonl")) {
    if (l.json["player"].is_null()) {
      EXPECT_TRUE(l.json["playerVisible"].is_null()) << l.frame;
      continue;
    }
    ASSERT_TRUE(l.json["playerVisible"].is_boolean()) << l.frame;
    if (l.json["inputGated"] == true) continue;
    ++playing;
    EXPECT_TRUE(l.json["playerVisible"].get<bool>()) << "the rabbit out of sight at frame " << l.frame;
  }
  EXPECT_GT(playing, 40);  // the bot had the controls for most of the run
}

// The play camera is taken off its follow job and put where each case says,
// for half a second each, with the rabbit standing at its spawn.
struct Pose {
  const char* name;
  bool rock;     // a rock halfway along the line of sight
  bool inside;   // the lens in the rabbit, its middle just beyond the near plane
  bool away;     // looking the other way
  bool noPlayer;
  std::optional<bool> visible;
};

TEST(TracePlayerVisible, FalseWithARockBetweenFromInsideAndLookingAwayAndNullWithoutAPlayer) {
  const std::vector<Pose> poses = {
      {"clear", false, false, false, false, true},     {"rock", true, false, false, false, false},
      {"rock gone", false, false, false, false, true}, {"inside", false, true, false, false, false},
      {"away", false, false, true, false, false},      {"no player", false, false, false, true, std::nullopt},
  };
  constexpr long kFirst = 600;  // the opening flight is over; the info panel holds the rabbit still
  constexpr long kEach = 30;
  const test::TempDir dir("bt-trace");
  Game game(headless(dir, false, kFirst + kEach * long(poses.size())), assets());
  std::map<long, std::size_t> poseAt;  // hook frame -> pose
  GameObject* rock = nullptr;
  Vec3 eye{0.0f}, centre{0.0f};
  game.setFrameHook([&](long frame) {
    if (frame < kFirst) return;
    const std::size_t i = std::size_t((frame - kFirst) / kEach);
    if (i >= poses.size()) return;
    GameManager* gm = GameManager::Instance;
    ASSERT_NE(gm, nullptr);
    Camera* cam = gm->MainCamera.get();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(Camera::current(game.world()), cam);
    Transform& view = cam->transform();
    Transform& player = *gm->Player.get();
    if (frame == kFirst) {
      // Where the follow camera left it: a place that sees the rabbit.
      cam->gameObject().getComponent<FollowCamera>()->setEnabled(false);
      eye = view.position();
      centre = player.position() + Vec3(0.0f, 0.5f, 0.0f);
      rock = &game.world().createObject("Rock");
      rock->transform().setPosition((eye + centre) * 0.5f);
      rock->transform().setLocalScale(Vec3(1.5f));
      rock->addComponent<BoxCollider>();
    }
    const Pose& p = poses[i];
    rock->setActive(p.rock);
    player.gameObject().setActive(!p.noPlayer);
    const Vec3 at = p.inside ? centre + glm::normalize(eye - centre) * 0.4f : eye;
    const Vec3 look = p.away ? at - centre : centre - at;
    view.setPositionAndRotation(at, lookRotation(glm::normalize(look)));
    poseAt[frame] = i;
  });
  ASSERT_EQ(game.run(), 0);
  std::vector<int> judged(poses.size(), 0);
  for (const Line& l : readTrace(dir.path() / "trace.jsonl")) {
    const auto it = poseAt.find(l.frame - 1);
    if (it == poseAt.end()) continue;
    const Pose& p = poses[it->second];
    ++judged[it->second];
    if (p.visible) {
      ASSERT_TRUE(l.json["playerVisible"].is_boolean()) << p.name;
      EXPECT_EQ(l.json["playerVisible"].get<bool>(), *p.visible) << p.name << " at frame " << l.frame;
    } else {
      EXPECT_TRUE(l.json["playerVisible"].is_null()) << p.name;
    }
  }
  for (std::size_t i = 0; i < poses.size(); ++i) EXPECT_GE(judged[i], 2) << poses[i].name;
}

// Controls outside any panel (Privacy on the menu, Home on the level
// selection, the HUD) and the buttons of a panel shown over the level are all
// in the trace's controls, with the canvas they are drawn on. A case may show
// an object the scene keeps hidden until the game wants it.
struct ControlsCase {
  const char* scene;
  const char* reveal;  // switched on from kAt on, or null
  std::vector<std::pair<const char*, const char*>> controls;  // name, canvas
};

TEST(TraceControls, NameTheControlsOfEveryShownCanvasPanelOrNot) {
  const ControlsCase cases[] = {
      {"MainMenu", "PrivacyButton", {{"PrivacyButton", "MainCanvas"}, {"PlayButton", "MainCanvas"}}},
      {"LevelSelector", nullptr, {{"BackButton", "Canvas"}, {"StoryMode", "Canvas"}}},
      {"MainScene",
       nullptr,
       {{"PauseButton", "GameButtons"}}},
      {"MainScene", "PauseBox", {{"PauseHome", "Panels"}, {"PauseSettings", "Panels"}, {"Resume", "Panels"}}},
      {"MainScene", "SuccessBox", {{"SuccessNext", "Panels"}, {"SuccessReplay", "Panels"}}},
  };
  constexpr long kAt = 60 * 12;  // past the level's opening flight and its task
  for (const ControlsCase& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.reveal ? std::string(" with ") + c.reveal : ""));
    const test::TempDir dir("bt-trace");
    Game game(headless(dir, false, kAt + 30, c.scene), assets());
    game.setFrameHook([&](long frame) {
      UiSystem* ui = game.world().service<UiSystem>();
      for (GameObject* obj : game.world().objects()) {
        // The task read, as a person closes it.
        if (obj->name() == "InfoOK" && obj->activeInHierarchy() && ui) ui->tap(*obj);
        if (frame >= kAt && c.reveal && obj->name() == c.reveal) {
          for (Transform* t = &obj->transform(); t; t = t->parent()) t->gameObject().setActive(true);
        }
      }
    });
    ASSERT_EQ(game.run(), 0);
    const auto lines = readTrace(dir.path() / "trace.jsonl");
    ASSERT_FALSE(lines.empty());
    const nlohmann::json& last = lines.back().json;
    ASSERT_GT(lines.back().frame, kAt + 1);
    for (const auto& [name, canvas] : c.controls) {
      const nlohmann::json* found = nullptr;
      for (const auto& ctl : last["controls"]) {
        if (ctl["name"] == name) found = &ctl;
      }
      ASSERT_TRUE(found) << name << " is not in " << last["controls"].dump();
      EXPECT_EQ((*found)["canvas"], canvas) << name;
      EXPECT_GT((*found)["rect"][2].get<float>(), 0.0f) << name;
      EXPECT_GT((*found)["rect"][3].get<float>(), 0.0f) << name;
    }
  }
}

// Who of the family is in the level, by the names stored, as far grown as
// that level has them: the player first, the player standing for the first
// kid in the kid's levels, and nobody but the player where the family is not
// along.
TEST(TraceFamily, NamesStagesAndHealthOfTheFamilyInTheLevel) {
  struct Case {
    int level;
    std::vector<std::pair<std::string, std::string>> members;  // name, stage
  };
  const Case cases[] = {
      {2, {{"Rowan", "grown"}}},
      {4, {{"Rowan", "grown"}, {"Zoë", "grown"}}},
      {6, {{"Rowan", "grown"}, {"Pip", "born"}, {"Moss", "born"}}},
      {8, {{"Rowan", "grown"}, {"Zoë", "grown"}, {"Pip", "young"}}},
      {10, {{"Rowan", "grown"}, {"Zoë", "grown"}, {"Pip", "nearly grown"}, {"Moss", "nearly grown"}}},
      {12, {{"Pip", "nearly grown"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const test::TempDir dir("bt-trace-family");
    Options o = headless(dir, false, 20);
    {
      auto prefs = SqlitePrefStore::open(dir.path());
      prefs->setInt("Level", c.level);
      prefs->setText("family_name_mate", "  Zoë ");
    }
    Game game(o, assets());
    (void)game.run();
    const auto lines = readTrace(dir.path() / "trace.jsonl");
    ASSERT_FALSE(lines.empty());
    const nlohmann::json& family = lines.back().json["family"];
    ASSERT_EQ(family.size(), c.members.size()) << family.dump();
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      EXPECT_EQ(family[i]["name"], c.members[i].first);
      EXPECT_EQ(family[i]["stage"], c.members[i].second);
      EXPECT_EQ(family[i]["health"], nlohmann::json::array({100.0, 100.0}));
    }
  }
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// The played level's three objectives, from its first frame to the win that earns them.
TEST(TraceObjectives, ListTheLevelsStarsAndTickThemWhenWon) {
  const test::TempDir dir("bt-trace");
  Options o = headless(dir, true, 60 * 150);
  {
    auto prefs = SqlitePrefStore::open(dir.path());
    prefs->setInt("stars_0", 4);  // the par star from an earlier try
  }
  Game game(o, assets());
  EXPECT_EQ(game.run(), 0) << "the bot wins level 0";
  const auto lines = readTrace(dir.path() / "trace.jsonl");
  ASSERT_FALSE(lines.empty());
  const auto& first = lines.front().json["objectives"];
  ASSERT_TRUE(first.is_array());
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0]["name"], "Win the level");
  EXPECT_EQ(first[0]["done"], false);
  EXPECT_EQ(first[1]["done"], false);
  EXPECT_EQ(first[2]["done"], true) << "a star earned before shows from the start";
  const auto& last = lines.back().json["objectives"];
  ASSERT_TRUE(last.is_array());
  EXPECT_EQ(last[0]["done"], true) << "won";
  EXPECT_EQ(last[2]["done"], true);
}

TEST(TraceObjectives, NullOutsideAStoryLevel) {
  const test::TempDir dir("bt-trace");
  Game game(headless(dir, false, 30, "LevelSelector"), assets());
  (void)game.run();
  for (const Line& l : readTrace(dir.path() / "trace.jsonl")) EXPECT_TRUE(l.json["objectives"].is_null());
}

}  // namespace
}  // namespace bt
