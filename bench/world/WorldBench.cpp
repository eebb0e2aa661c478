// One frame of 100 character controller moves on a 200 x 200 m hilly terrain,
// through the component API, as the game's creatures and player make them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/world/CharacterController.h"
#include "platform/world/TerrainCollider.h"
#include "platform/world/WorldServices.h"

namespace bt {
namespace {

// Walks at a fixed heading with gravity, as a chasing creature does.
class Walker : public Component {
 public:
  Vec3 velocity{0.0f};
  float vy = 0.0f;
  CharacterController* cc = nullptr;
  void stepMove(float dt) {
    vy = cc->isGrounded() ? -1.0f : vy - 20.0f * dt;
    cc->Move((velocity + Vec3(0, vy, 0)) * dt);
    // Turn back at the edge so a long run stays on the terrain.
    const Vec3 p = transform().position();
    if (std::abs(p.x) > 90.0f) velocity.x = -std::copysign(std::abs(velocity.x), p.x);
    if (std::abs(p.z) > 90.0f) velocity.z = -std::copysign(std::abs(velocity.z), p.z);
  }

 protected:
  void update() override { stepMove(world().deltaTime()); }
};

struct Scene {
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::shared_ptr<WorldServices> services;
  std::vector<Walker*> walkers;

  explicit Scene(int count, bool byUpdate) {
    registerWorldComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    WorldServicesSettings s;
    s.navMesh.cellSize = 0.5f;
    services = installWorldServices(*world, s);
    auto& ground = world->createObject("Ground");
    ground.transform().setPosition({-100, 0, -100});
    ground.setActive(false);
    auto& t = ground.addComponent<TerrainCollider>();
    t.columns = t.rows = 201;
    t.cellSize = 1.0f;
    t.amplitude = 4.0f;
    t.frequency = 0.03f;
    t.seed = 9;
    ground.setActive(true);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-80.0f, 80.0f), dir(-1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
      auto& o = world->createObject("Walker" + std::to_string(i));
      const float x = pos(rng), z = pos(rng);
      o.transform().setPosition({x, *t.heightAt(x, z) + 0.05f, z});
      auto& cc = o.addComponent<CharacterController>();
      cc.center = {0, 1, 0};
      if (byUpdate) {
        auto& w = o.addComponent<Walker>();
        w.cc = &cc;
        walkers.push_back(&w);
      } else {
        o.setActive(false);
        auto& w = o.addComponent<Walker>();
        w.setEnabled(false);
        w.cc = &cc;
        walkers.push_back(&w);
        o.setActive(true);
      }
      walkers.back()->velocity = glm::normalize(Vec3(dir(rng), 0, dir(rng)) + Vec3(1e-3f)) * 3.0f;
    }
    world->step(1.0 / 60.0);
  }
  ~Scene() {
    world.reset();
    services.reset();
  }
};

void BM_HundredControllerMoves(benchmark::State& state) {
  Scene scene(100, false);
  for (auto _ : state) {
    for (Walker* w : scene.walkers) w->stepMove(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HundredControllerMoves)->Unit(benchmark::kMicrosecond);

// The whole frame: the moves from update, collider sync and trigger update.
void BM_FrameWithHundredWalkers(benchmark::State& state) {
  Scene scene(100, true);
  for (auto _ : state) scene.world->step(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithHundredWalkers)->Unit(benchmark::kMicrosecond);

// One frame of the follow camera behind a still rabbit on open ground (arg 0),
// backed against a rock it rises over (arg 1), and pressed under an overhang
// where no pitch has room, so the rise searches every pitch (arg 2).
void BM_FollowCamera(benchmark::State& state) {
  Scene scene(0, true);
  World& world = *scene.world;
  auto& rabbit = world.createObject("Player");
  rabbit.setTag("Player");
  rabbit.transform().setPosition({0.0f, 20.0f, 0.0f});
  auto& cc = rabbit.addComponent<CharacterController>();
  cc.radius = 0.3f;
  cc.height = 1.0f;
  cc.center = {0.0f, 0.5f, 0.0f};
  for (int i = 0; i < 60; ++i) cc.Move({0.0f, -1.0f, 0.0f});  // down onto the ground
  const Vec3 feet = rabbit.transform().position();
  auto box = [&](const Vec3& at, const Vec3& size) {
    auto& o = world.createObject("Rock");
    o.transform().setPosition(feet + at);
    o.setActive(false);
    o.addComponent<BoxCollider>().size = size;
    o.setActive(true);
  };
  if (state.range(0) >= 1) box({0.0f, 1.5f, -1.5f}, {3.0f, 3.0f, 1.6f});
  if (state.range(0) >= 2) box({0.0f, 2.2f, 0.0f}, {4.0f, 0.4f, 4.0f});
  auto& cam = world.createObject("MainCamera");
  cam.addComponent<Camera>();
  auto& follow = cam.addComponent<FollowCamera>();
  follow.target = rabbit.transform().ref();
  follow.distance = 5.5f;
  follow.targetHeight = 1.1f;
  follow.bodyRadius = 0.6f;
  follow.maxVerticalAngle = 55.0f;
  follow.minVerticalAngle = -5.0f;
  world.step(1.0 / 60.0);
  follow.setAngles(0.0f, 15.0f);
  for (auto _ : state) world.step(1.0 / 60.0);
  state.counters["rise"] = follow.bodyRise();
}
BENCHMARK(BM_FollowCamera)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The scene-load bake: 200 x 200 m of terrain and 300 boxes gathered from their
// collider components and baked, without the cache (arg 0) and from it (arg 1).
void BM_SceneBake(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  // Every bake logs a summary line; keep the figures readable.
  LogSink previous = log::setSink([](LogLevel, std::string_view) {});
  const auto cacheDir = std::filesystem::temp_directory_path() / ("bt_world_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(cacheDir);
  TypeRegistry types;
  registerWorldComponents(types);
  auto world = std::make_unique<World>(WorldSettings{{}, &types});
  WorldServicesSettings s;
  if (cached) s.cacheDir = cacheDir;
  auto services = installWorldServices(*world, s);
  auto& ground = world->createObject("Ground");
  ground.transform().setPosition({-100, 0, -100});
  ground.setActive(false);
  auto& t = ground.addComponent<TerrainCollider>();
  t.columns = t.rows = 201;
  t.amplitude = 4.0f;
  t.frequency = 0.03f;
  ground.setActive(true);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-95.0f, 95.0f), size(0.5f, 3.0f);
  for (int i = 0; i < 300; ++i) {
    auto& o = world->createObject("Rock" + std::to_string(i));
    const float x = pos(rng), z = pos(rng);
    o.transform().setPosition({x, *t.heightAt(x, z), z});
    o.setActive(false);
    o.addComponent<BoxCollider>().size = Vec3(size(rng), 2.0f, size(rng));
    o.setActive(true);
  }
  if (cached) services->navigation().bake();
  for (auto _ : state) benchmark::DoNotOptimize(services->navigation().bake());
  state.counters["polygons"] = double(services->navigation().mesh()->stats().polygons);
  world.reset();
  services.reset();
  std::filesystem::remove_all(cacheDir);
  log::setSink(std::move(previous));
}
// The bake runs its tiles on worker threads: wall time is what a load waits.
BENCHMARK(BM_SceneBake)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bt
