/*
 * Drives a CharacterController through small obstacle scenes and checks where it ends up and what
 * it reports on the way. One parameterised test does the moving for the whole case table: it loads
 * the case's scene, applies its own gravity, records feet, flags and grounded state after each
 * move, and hands the trace to the case's check. Two further tests cover moving the object by its
 * transform and switching the controller off.
 */
#include <functional>

#include "WorldTestSupport.h"

namespace bt::test {
namespace {

// State right after one move. The player's capsule is 2 m high with its centre 1 m up, so the
// object's position is the point at its feet.
struct Frame {
  Vec3 feet;
  CollisionFlags flags;
  bool grounded;
};
using Trace = std::vector<Frame>;

struct MoveCase {
  const char* name;
  std::string scene;
  Vec3 start;     // feet
  Vec3 velocity;  // horizontal, m/s
  int frames;
  // Runs once, after the last frame. It must return void because ASSERT macros leave the function
  // with a plain return; a failed one ends just the check.
  std::function<void(const Trace&, World&)> check;
};

// Ground whose lowest x and z lie at corner and which rises by slope per metre along x and z. The
// defaults give 40 cells of 0.5 m, a 20 m square. With corner x = -10 and slope 0.3, the surface
// at x = -5 is 1.5 m high.
std::string terrain(Vec3 corner, Vec2 slope, int samples = 41, float cell = 0.5f) {
  return R"({ "name": "Ground", "position": [)" + std::to_string(corner.x) + ", " + std::to_string(corner.y) + ", " +
         std::to_string(corner.z) + R"(], "components": [ { "type": "TerrainCollider", "fields": { "columns": )" +
         std::to_string(samples) + R"(, "rows": )" + std::to_string(samples) + R"(, "cellSize": )" +
         std::to_string(cell) + R"(, "slope": [)" + std::to_string(slope.x) + ", " + std::to_string(slope.y) + "] } } ] }";
}

bool below(const Frame& f) { return hasFlag(f.flags, CollisionFlags::Below); }
bool sides(const Frame& f) { return hasFlag(f.flags, CollisionFlags::Sides); }

const MoveCase kCases[] = {
    {"WalksUpAGentleTerrainSlope", terrain({-10, 0, -10}, {0.3f, 0.0f}), {-5, 1.6f, 0}, {3, 0, 0}, 120,
     [](const Trace& t, World& w) {
       // The start is 0.1 m above the surface, so the first six frames are left out while the
       // player settles.
       for (std::size_t i = 6; i < t.size(); ++i) {
         ASSERT_TRUE(t[i].grounded) << "frame " << i;
         ASSERT_TRUE(below(t[i])) << "frame " << i;
       }
       const Frame& last = t.back();
       // 120 frames at 3 m/s would carry it from -5 to 1 on the flat.
       EXPECT_GT(last.feet.x, 0.4f);  // most of 6 m along x
       auto* ground = w.findObject("Ground")->getComponent<TerrainCollider>();
       EXPECT_NEAR(last.feet.y, *ground->heightAt(last.feet.x, last.feet.z), 0.1f);
     }},
    {"StopsAtATooSteepSlope", floorBox("Floor", 20.0f) + "," + terrain({-5, 0, -10}, {1.5f, 0.0f}),
     {-8, 0.05f, 0}, {3, 0, 0}, 120,
     [](const Trace& t, World&) {
       // Unhindered it would reach x = -2. The face starts at x = -5 and rises 1.5 m per metre,
       // which gives the matching height limit below.
       EXPECT_LT(t.back().feet.x, -4.0f);  // at most a metre up the 56 degree face
       EXPECT_LT(t.back().feet.y, 1.5f);
     }},
    {"ClimbsAStepBelowTheStepOffset", floorBox() + "," + box("Step", {6, 0.125f, 0}, {8, 0.25f, 8}),
     {0, 0.05f, 0}, {3, 0, 0}, 90,
     [](const Trace& t, World&) {
       // The step's near face is at 6 - 4 = 2, so x above 3 means the player stands on it. The
       // full walk would be 4.5 m.
       EXPECT_GT(t.back().feet.x, 3.0f);
       EXPECT_NEAR(t.back().feet.y, 0.25f, 0.05f);
       EXPECT_TRUE(t.back().grounded);
     }},
    {"IsHeldByALedgeAboveTheStepOffset", floorBox() + "," + box("Ledge", {6, 0.3f, 0}, {8, 0.6f, 8}),
     {0, 0.05f, 0}, {3, 0, 0}, 90,
     [](const Trace& t, World&) {
       // The ledge's face is at x = 2 and the capsule's radius is 0.5, so the feet stop near 1.5.
       // The downward press goes on meanwhile, hence both flags in the last frame.
       EXPECT_LT(t.back().feet.x, 1.6f);
       EXPECT_NEAR(t.back().feet.y, 0.0f, 0.05f);
       EXPECT_TRUE(sides(t.back()));
       EXPECT_TRUE(below(t.back()));
     }},
    {"SlidesAlongAWall", floorBox() + "," + box("Wall", {2.5f, 1.5f, 0}, {1, 3, 30}, "Wall"),
     {0, 0.05f, 0}, {2.1f, 0, 2.1f}, 90,
     [](const Trace& t, World&) {
       int sideFrames = 0;
       for (std::size_t i = 2; i < t.size(); ++i) {
         ASSERT_TRUE(t[i].grounded) << "frame " << i;
         ASSERT_LE(t[i].feet.x, 1.5f + 0.01f) << "frame " << i;
         sideFrames += sides(t[i]);
       }
       // At 0.035 m per frame the player needs about 43 frames to reach x = 1.5, where its capsule
       // touches the wall. That leaves some 47 of the 90 frames in contact.
       EXPECT_GT(sideFrames, 40);
       EXPECT_GT(t.back().feet.z, 2.5f);  // kept sliding: most of the 3.15 m along z
     }},
    {"FallsAndLands", floorBox(), {0, 3, 0}, {0, 0, 0}, 90,
     [](const Trace& t, World&) {
       std::size_t landed = 0;
       while (landed < t.size() && !t[landed].grounded) {
         ASSERT_EQ(t[landed].flags, CollisionFlags::None) << "frame " << landed;
         ++landed;
       }
       // The loop above also ends when the trace runs out, so this tells a landing from a fall
       // that never ended.
       ASSERT_LT(landed, t.size());
       EXPECT_GT(landed, 15u);  // three metres take about half a second
       for (std::size_t i = landed; i < t.size(); ++i) {
         ASSERT_TRUE(below(t[i])) << "frame " << i;
         ASSERT_NEAR(t[i].feet.y, 0.0f, 0.05f) << "frame " << i;
       }
     }},
};

class CharacterMove : public WorldTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CharacterMove, GroundedAndFlagsEachFrame) {
  const MoveCase& c = GetParam();
  load(c.scene + R"(, { "name": "Player", "tag": "Player", "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0], "height": 2, "radius": 0.5 } } ] })");
  auto& player = object("Player");
  player.transform().setPosition(c.start);
  auto& cc = get<CharacterController>("Player");
  Trace trace;
  // Kept from frame to frame: each airborne frame adds 1/3 m/s of fall, and on the ground it is
  // reset to -1. That small press, about 17 mm per frame, keeps contact with the floor so that
  // Below is still reported while walking.
  float vy = 0.0f;
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < c.frames; ++i) {
    frames(1);
    // The game's own gravity: fall while airborne, press lightly onto the ground.
    vy = cc.isGrounded() ? -1.0f : vy - 20.0f * dt;
    // Move takes a distance and not a velocity, hence the factor dt: 3 m/s becomes 0.05 m per
    // call.
    const CollisionFlags f = cc.Move((c.velocity + Vec3(0, vy, 0)) * dt);
    ASSERT_EQ(f, cc.collisionFlags());
    trace.push_back({player.transform().position(), f, cc.isGrounded()});
  }
  c.check(trace, *world);
}

// The case names become test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(World, CharacterMove, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WorldCharacter : WorldTest {};

TEST_F(WorldCharacter, TeleportByTransformIsPickedUpBeforeTheNextMove) {
  load(floorBox() + R"(, { "name": "Player", "position": [0, 0.1, 0], "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] })");
  auto& cc = get<CharacterController>("Player");
  frames(1);
  cc.Move({0, -0.2f, 0});
  // No frame runs between this and the next Move, so the controller itself has to notice the new
  // position. If it went on from its old one, x and z would end near 0.
  object("Player").transform().setPosition({10, 0.1f, 5});
  cc.Move({0, -0.2f, 0});
  const Vec3 p = object("Player").transform().position();
  EXPECT_NEAR(p.x, 10.0f, 1e-3f);
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(WorldCharacter, SwitchedOffControllerNeitherMovesNorBlocks) {
  load(floorBox() + R"(, { "name": "Player", "position": [0, 0.05, 0], "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0] } } ] })");
  auto& cc = get<CharacterController>("Player");
  frames(1);
  cc.setEnabled(false);
  EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_FALSE(cc.isGrounded());
  EXPECT_NEAR(object("Player").transform().position().x, 0.0f, 1e-4f);
  // The ray passes at height 1 through the capsule's centre, so a miss means the disabled
  // controller is out of the physics queries. The same ray must hit again right after enabling,
  // without a frame in between.
  EXPECT_FALSE(physics().Raycast({-3, 1, 0}, {1, 0, 0}, 6.0f));
  cc.setEnabled(true);
  EXPECT_TRUE(physics().Raycast({-3, 1, 0}, {1, 0, 0}, 6.0f));
}

}  // namespace
}  // namespace bt::test
