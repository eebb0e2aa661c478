// Captions in a fight, judged by the trace: a scorpion's hiss, and the hurt of
// a family member far off, are named with the side they are on as the frame
// was drawn (their place through the trace's matrix), a real attack on the
// rabbit is captioned, and with the switch off the trace shows no caption at
// all. Headless runs of the real game scene.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelPlay.h"
#include "creatures/EnemyAttack.h"
#include "creatures/EnemyMove.h"
#include "creatures/PlayerFind.h"
#include "level/PrefKeys.h"
#include "platform/camera/Camera.h"
#include "support/TempDir.h"

namespace bt {
namespace {

struct Side {
  const char* want;  // the caption's word
  float right, ahead;  // metres from the play camera along its flat right and forward
};
const Side kSides[] = {{"right", 6, 1}, {"left", -6, 1}, {"behind", 1, -5}, {"ahead", 0.5f, 9}};
constexpr long kEach = 40;  // frames per side: two trace lines or more

struct Seen {
  std::size_t side;
  Vec3 scorpion;
};

struct Fight {
  std::map<long, Seen> at;  // hook frame -> the side played then and where the scorpion stood
  std::vector<nlohmann::json> trace;
};

// Level 1 (its first scorpion brought to the rabbit); with `sides`, the scorpion
// is held still at each side of the camera in turn and winds up its sting there.
Fight fight(bool captions, bool sides, double seconds) {
  const test::TempDir dir("bt-caption-fight");
  storeLevel(dir.path(), 1);
  SqlitePrefStore::open(dir.path())->setInt(keys::Captions, captions ? 1 : 0);
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = dir.path().string();
  o.seconds = seconds;
  o.traceFile = (dir.path() / "trace.jsonl").string();
  Fight run;
  long start = -1;
  {
    Game game(o, assets());
    game.setFrameHook([&](long frame) {
      GameManager* gm = inPlay(game);
      if (!gm) return;
      GameObject* scorpion = game.world().findObject("l1scorpion0");
      const Camera* cam = Camera::current(game.world());
      const Transform* player = gm->Player.get();
      if (!scorpion || !cam || !player) return;
      Vec3 ahead = cam->transform().forward();
      ahead.y = 0.0f;
      ahead = glm::normalize(ahead);
      const Vec3 right(ahead.z, 0.0f, -ahead.x);
      if (start < 0) {
        start = frame;
        if (!sides) {
          // Into the rabbit's face; the fight is its own from here.
          scorpion->transform().setPosition(player->position() + ahead * 2.0f);
        }
      }
      if (!sides) return;
      const std::size_t i = std::size_t((frame - start) / kEach);
      if (i >= std::size(kSides)) return game.world().requestQuit();
      scorpion->getComponent<EnemyMove>()->setEnabled(false);
      scorpion->getComponent<PlayerFind>()->setEnabled(false);
      const Vec3 eye = cam->transform().position();
      const Vec3 place = eye + right * kSides[i].right + ahead * kSides[i].ahead;
      scorpion->transform().setPosition({place.x, player->position().y, place.z});
      if ((frame - start) % kEach == 0) scorpion->getComponent<EnemyAttack>()->f_Attack();
      run.at[frame] = {i, scorpion->transform().position()};
    });
    EXPECT_EQ(game.run(), 0);
  }
  std::ifstream in(dir.path() / "trace.jsonl");
  for (std::string line; std::getline(in, line);) run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

long frameOf(const nlohmann::json& line) { return std::lround(line["t"].get<double>() * 60.0); }

// Where the drawn frame put `p`, in the captions' quarters of the view: through
// the trace's matrix, clip w is the depth ahead of the lens and clip x over the
// projection's x scale the distance to the right.
std::string sideOnScreen(const nlohmann::json& line, const Vec3& p) {
  glm::mat4 m;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) m[c][r] = line["viewProj"][c * 4 + r].get<float>();
  }
  const glm::vec4 clip = m * glm::vec4(p, 1.0f);
  const glm::vec4 axisX = m * glm::vec4(1, 0, 0, 0), axisZ = m * glm::vec4(0, 0, 1, 0);
  // The projection's x scale: how far clip x moves per metre to the right of the lens.
  const float xScale = std::sqrt(axisX.x * axisX.x + axisZ.x * axisZ.x);
  const float degrees = glm::degrees(std::atan2(clip.x / xScale, clip.w));
  if (std::abs(degrees) <= 45.0f) return "ahead";
  if (std::abs(degrees) >= 135.0f) return "behind";
  return degrees > 0.0f ? "right" : "left";
}

TEST(CaptionFight, TheHissNamesTheSideTheScorpionIsOnAsTheFrameWasDrawn) {
  const Fight run = fight(true, true, 60.0);
  std::vector<int> judged(std::size(kSides), 0);
  for (const auto& line : run.trace) {
    const auto it = run.at.find(frameOf(line) - 1);
    if (it == run.at.end() || line["viewProj"].is_null()) continue;
    const Side& side = kSides[it->second.side];
    SCOPED_TRACE(std::string("scorpion ") + side.want + " at frame " + std::to_string(frameOf(line)));
    std::vector<std::string> hisses;
    for (const auto& c : line["captions"]) {
      if (c.get<std::string>().starts_with("Scorpion hissing")) hisses.push_back(c.get<std::string>());
    }
    ASSERT_EQ(hisses.size(), 1u) << "one line for the hiss, refreshed, never stacked: " << line["captions"].dump();
    EXPECT_EQ(hisses[0], std::string("Scorpion hissing, ") + side.want);
    EXPECT_EQ(sideOnScreen(line, it->second.scorpion), side.want) << "the caption and the picture disagree";
    ++judged[it->second.side];
  }
  for (std::size_t i = 0; i < judged.size(); ++i) EXPECT_GE(judged[i], 2) << kSides[i].want;
}

TEST(CaptionFight, AScorpionAtTheRabbitIsCaptionedAndNothingIsWithTheSwitchOff) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "captions on" : "captions off");
    const Fight run = fight(on, false, 40.0);
    bool hiss = false, hit = false;
    for (const auto& line : run.trace) {
      if (!on) {
        EXPECT_TRUE(line["captions"].empty()) << line["captions"].dump();
        continue;
      }
      EXPECT_LE(line["captions"].size(), 3u);
      for (const auto& c : line["captions"]) {
        hiss = hiss || c.get<std::string>().starts_with("Scorpion hissing, ");
        hit = hit || c == "You are hit";
      }
    }
    EXPECT_EQ(hiss, on);
    EXPECT_EQ(hit, on);
  }
}

// Level 3: a scorpion at the rabbit the player came to save, far from him. Her hurt line
// names her side of the view as the frame that showed it drew her.
TEST(CaptionFight, AFamilyMemberBittenFarOffIsNamedWithHerSide) {
  const test::TempDir dir("bt-caption-family");
  storeLevel(dir.path(), 3);
  SqlitePrefStore::open(dir.path())->setInt(keys::Captions, 1);
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = dir.path().string();
  o.seconds = 30.0;
  o.traceFile = (dir.path() / "trace.jsonl").string();
  std::map<long, Vec3> herAt;  // hook frame -> where she stood
  {
    Game game(o, assets());
    bool placed = false;
    game.setFrameHook([&](long frame) {
      if (!inPlay(game)) return;
      GameObject* her = game.world().findObject("RabbitInDanger");
      GameObject* scorpion = game.world().findObject("l3scorpion0");
      if (!her || !scorpion) return;
      // Held beside her, facing her, it stings her by its own attack; she waits for the player to hunt her.
      if (!placed) {
        scorpion->getComponent<EnemyMove>()->setEnabled(false);
        scorpion->getComponent<PlayerFind>()->setEnabled(false);
        placed = true;
      }
      const Vec3 at = her->transform().position();
      scorpion->transform().setPositionAndRotation(at + Vec3(1.5f, 0.0f, 0.0f), lookRotation(Vec3(-1.0f, 0.0f, 0.0f)));
      if (frame % 60 == 0) scorpion->getComponent<EnemyAttack>()->f_Attack();
      herAt[frame] = at;
    });
    EXPECT_EQ(game.run(), 0);
  }
  int judged = 0;
  std::ifstream in(dir.path() / "trace.jsonl");
  for (std::string text; std::getline(in, text);) {
    const auto line = nlohmann::json::parse(text);
    const auto it = herAt.find(frameOf(line) - 1);
    if (it == herAt.end() || line["viewProj"].is_null()) continue;
    for (const auto& c : line["captions"]) {
      const std::string words = c.get<std::string>();
      if (!words.starts_with("The rabbit you came to save is hurt")) continue;
      EXPECT_EQ(words, "The rabbit you came to save is hurt, " + sideOnScreen(line, it->second))
          << "at frame " << frameOf(line);
      ++judged;
    }
  }
  EXPECT_GT(judged, 0) << "she was never bitten";
}

}  // namespace
}  // namespace bt
