// Cost of one frame of capsule moves on a level-sized terrain, plus the other
// per-frame physics work (trigger update, attack rays and sweeps).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace {

// Times character movement and the queries that go with it in a scene built by formula, so each
// run starts from the same layout. Scene's constructor lays out ground, boxes, triggers and
// capsules, then runs 60 untimed frames. The benchmarks either call frame() to move every capsule
// once, or leave the capsules standing and only query the world.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 20.0f;
constexpr int kGrid = 129;     // samples per side
constexpr float kCell = 1.0f;  // a 128 m square

// The height stays within 2.8 m of zero and the slope below about 24 degrees.
float terrainHeight(float x, float z) {
  return 2.0f * std::sin(0.11f * x) * std::cos(0.07f * z) + 0.8f * std::sin(0.31f * z + 1.0f);
}

struct Scene {
  bt::PhysicsWorld world;
  std::vector<bt::ColliderId> capsules;
  std::vector<glm::vec3> velocity;
  std::vector<bt::ColliderId> triggers;
  bt::ColliderId terrain;
  std::vector<bt::ColliderId> boxes;
  float time = 0.0f;

  explicit Scene(int capsuleCount) {
    bt::HeightfieldShape field;
    field.columns = kGrid;
    field.rows = kGrid;
    field.cellSize = kCell;
    // Stored row by row: a column is a step along x and a row a step along z, matching the
    // arguments of terrainHeight().
    field.heights.resize(static_cast<std::size_t>(kGrid * kGrid));
    for (int r = 0; r < kGrid; ++r)
      for (int c = 0; c < kGrid; ++c)
        field.heights[static_cast<std::size_t>(r * kGrid + c)] =
            terrainHeight(static_cast<float>(c) * kCell, static_cast<float>(r) * kCell);
    bt::ColliderSettings ground;
    ground.shape = std::move(field);
    ground.tag = "Ground";
    ground.seenByTriggers = false;
    terrain = world.createCollider(ground);

    // Rocks and crates spread over the terrain.
    for (int i = 0; i < 40; ++i) {
      // 37 and 53 share no factor with 112, so the 40 boxes get 40 different x and 40 different z
      // values, between 8 and 119. Box 4, for example, lands at x = 44, z = 108.
      const float x = 8.0f + static_cast<float>((i * 37) % 112);
      const float z = 8.0f + static_cast<float>((i * 53) % 112);
      bt::ColliderSettings box;
      box.shape = bt::BoxShape{{0.8f + 0.1f * static_cast<float>(i % 5), 1.0f, 0.8f}};
      box.position = {x, terrainHeight(x, z) + 0.5f, z};
      box.rotation = glm::angleAxis(0.3f * static_cast<float>(i), glm::vec3{0.0f, 1.0f, 0.0f});
      box.tag = "Wall";
      box.seenByTriggers = false;
      boxes.push_back(world.createCollider(box));
    }
    for (int i = 0; i < 20; ++i) {
      const float x = 10.0f + 5.5f * static_cast<float>(i);
      bt::ColliderSettings t;
      t.shape = bt::BoxShape{{2.0f, 2.0f, 2.0f}};
      t.position = {x, terrainHeight(x, 64.0f) + 1.0f, 64.0f};
      t.isTrigger = true;
      t.tag = "Checkpoint";
      triggers.push_back(world.createCollider(t));
    }
    // The smallest square grid that holds them all: 100 capsules give 10 a side, 10.4 m apart,
    // from 12 m to 105.6 m.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(capsuleCount))));
    for (int i = 0; i < capsuleCount; ++i) {
      const float x = 12.0f + 104.0f * static_cast<float>(i % side) / static_cast<float>(side);
      const float z = 12.0f + 104.0f * static_cast<float>(i / side) / static_cast<float>(side);
      bt::CharacterSettings c;
      c.position = {x, terrainHeight(x, z) + 1.5f, z};
      c.tag = i == 0 ? "Player" : "Enemy";
      capsules.push_back(world.createCharacter(c));
      velocity.emplace_back(0.0f);
    }
    // One simulated second, so the capsules, which start above the ground, have time to drop and
    // begin walking before anything is timed.
    for (int i = 0; i < 60; ++i) frame();
  }

  // Every capsule walks a circle of about 6 m at 6 m/s, as the player's movement would.
  void frame() {
    time += kDt;
    for (std::size_t i = 0; i < capsules.size(); ++i) {
      // The heading turns 1 radian per second, which at 6 m/s gives the 6 m radius. The 0.7 offset
      // keeps neighbours from walking in step.
      const float heading = time + 0.7f * static_cast<float>(i);
      // Also resets the fall speed to zero. A capsule in the air keeps its sideways speed and
      // falls faster each frame.
      if (world.isGrounded(capsules[i])) velocity[i] = {6.0f * std::cos(heading), 0.0f, 6.0f * std::sin(heading)};
      // Applied on the ground too, so a walker is still pushed down by about 5.6 mm per frame.
      velocity[i].y -= kGravity * kDt;
      world.move(capsules[i], velocity[i] * kDt);
    }
  }
};

void BM_CapsuleMovesOneFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  int grounded = 0;
  int frames = 0;
  for (auto _ : state) {
    scene.frame();
    ++frames;
  }
  for (auto id : scene.capsules) grounded += scene.world.isGrounded(id) ? 1 : 0;
  // Rate and invert together turn the count into seconds per move, so the figures for 1 and 100
  // capsules compare directly.
  state.counters["moves"] = benchmark::Counter(static_cast<double>(frames) * state.range(0),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["grounded"] = grounded;
}
BENCHMARK(BM_CapsuleMovesOneFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_MovesAndTriggerUpdate(benchmark::State& state) {
  Scene scene(100);
  for (auto _ : state) {
    scene.frame();
    // The moves are timed as well. Subtract BM_CapsuleMovesOneFrame at 100 to get the share of the
    // triggers.
    benchmark::DoNotOptimize(scene.world.updateTriggers());
  }
}
BENCHMARK(BM_MovesAndTriggerUpdate)->Unit(benchmark::kMicrosecond);

void BM_AttackQueries(benchmark::State& state) {
  Scene scene(100);
  std::size_t i = 0;
  for (auto _ : state) {
    // Takes the capsules in turn, so the result averages over 100 places on the terrain rather
    // than one.
    const bt::ColliderId caster = scene.capsules[i++ % scene.capsules.size()];
    const glm::vec3 from = scene.world.pose(caster)->position + glm::vec3{0.0f, 0.5f, 0.0f};
    benchmark::DoNotOptimize(scene.world.raycast(from, {1.0f, 0.0f, 0.0f}, 2.0f, caster));
    benchmark::DoNotOptimize(scene.world.sphereCast(from, 2.0f, {0.0f, 0.0f, 1.0f}, 2.0f, caster));
  }
}
BENCHMARK(BM_AttackQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
