// Bake and query costs of a level-sized navigation mesh: a 200 x 200 m rolling
// heightfield with a few hundred box obstacles.

#include <benchmark/benchmark.h>

#include <memory>

#include "NavTestScenes.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"

namespace {

// Times the life of a navigation mesh: baking it, keying and loading its serialized form, then
// asking it for paths and walking an agent along one. The terrain and the mesh used for queries
// are function statics, built on first use and shared from then on, so the query benchmarks all
// measure the same mesh. The bake benchmark makes its own meshes from that same terrain.
constexpr int kSize = 200;
constexpr int kObstacles = 300;

// Every bake logs a summary line; thousands of them would drown the table.
const bool kQuiet = [] {
  // Runs as a static initialiser, before main() starts any benchmark. It drops messages of every
  // level, so a failed bake shows only through what the benchmark itself reports.
  bt::log::setSink([](bt::LogLevel level, std::string_view) { (void)level; });
  return true;
}();

const bt::test::Terrain& terrain() {
  static const bt::test::Terrain t = bt::test::rollingTerrain(kSize, kObstacles);
  return t;
}

bt::NavMeshSettings settingsFor(int tileSize, int threads, bt::NavPartition partition) {
  bt::NavMeshSettings s;
  s.tileSize = tileSize;
  s.threads = threads;
  s.partition = partition;
  return s;
}

const bt::NavMesh& levelMesh() {
  // The callers fetch the mesh ahead of their timed loops, so this bake is not counted in their
  // results.
  static const std::unique_ptr<bt::NavMesh> mesh =
      bt::NavMesh::bake(terrain().geometry, settingsFor(64, 0, bt::NavPartition::Watershed));
  return *mesh;
}

// Args: tile size in cells (0 = one tile), threads (0 = hardware, capped at 8), partition.
void BM_Bake(benchmark::State& state) {
  const auto s = settingsFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                             static_cast<bt::NavPartition>(state.range(2)));
  const bt::NavGeometry& g = terrain().geometry;
  int polys = 0;
  int tiles = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto mesh = bt::NavMesh::bake(g, s);
    if (!mesh) {
      state.SkipWithError("bake failed");
      return;
    }
    polys = mesh->stats().polygons;
    tiles = mesh->stats().tiles;
    // Serializing only serves the size counter, so the clock is stopped for it.
    state.PauseTiming();
    bytes = mesh->serialize().size();
    state.ResumeTiming();
  }
  state.counters["polys"] = polys;
  state.counters["tiles"] = tiles;
  state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["triangles"] = static_cast<double>(g.triangleCount());
}
// Rows that differ in one argument are meant to be read in pairs: {64, 1, 0} against {64, 0, 0}
// shows the gain from threads, and the three {64, 0, x} rows compare partitions. Real time is used
// because the CPU time of the calling thread would leave out work done on other threads.
BENCHMARK(BM_Bake)
    ->ArgNames({"tile", "threads", "partition"})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({64, 1, 0})
    ->Args({64, 0, 0})
    ->Args({128, 0, 0})
    ->Args({64, 0, 1})
    ->Args({64, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CacheKey(benchmark::State& state) {
  const auto s = settingsFor(64, 0, bt::NavPartition::Watershed);
  for (auto _ : state) benchmark::DoNotOptimize(bt::NavMesh::cacheKey(terrain().geometry, s));
}
BENCHMARK(BM_CacheKey)->Unit(benchmark::kMillisecond);

void BM_LoadCached(benchmark::State& state) {
  // The same settings as in levelMesh(), so the key and the bytes describe one and the same bake.
  // Change them together.
  const auto s = settingsFor(64, 0, bt::NavPartition::Watershed);
  const auto bytes = levelMesh().serialize();
  const auto key = bt::NavMesh::cacheKey(terrain().geometry, s);
  for (auto _ : state) {
    auto mesh = bt::NavMesh::load(bytes, key);
    benchmark::DoNotOptimize(mesh.get());
  }
}
BENCHMARK(BM_LoadCached)->Unit(benchmark::kMillisecond);

// Corner to corner, about 280 m through the obstacles.
void BM_FindPathAcross(benchmark::State& state) {
  const bt::NavMesh& mesh = levelMesh();
  // The height comes from the terrain's own function, so the point lies on the ground. The ends
  // are 196 m apart on both axes, about 277 m in a straight line, which the "metres" counter can
  // be held against.
  const glm::vec3 a{2.0f, bt::test::rollingHeight(2, 2), 2.0f};
  const glm::vec3 b{198.0f, bt::test::rollingHeight(198, 198), 198.0f};
  std::size_t corners = 0;
  float length = 0.0f;
  for (auto _ : state) {
    auto path = mesh.findPath(a, b);
    corners = path.size();
    length = bt::polylineLength(path);
    benchmark::DoNotOptimize(path.data());
  }
  // An empty path means none was found. Checking after the loop keeps the test out of the timing.
  if (corners == 0) state.SkipWithError("no path");
  state.counters["corners"] = static_cast<double>(corners);
  state.counters["metres"] = length;
}
BENCHMARK(BM_FindPathAcross)->Unit(benchmark::kMicrosecond);

void BM_FindPathShort(benchmark::State& state) {
  const bt::NavMesh& mesh = levelMesh();
  const glm::vec3 a{100.0f, bt::test::rollingHeight(100, 100), 100.0f};
  // 15 m along x and 8 m along z, so 17 m as the crow flies.
  const glm::vec3 b{115.0f, bt::test::rollingHeight(115, 108), 108.0f};
  for (auto _ : state) benchmark::DoNotOptimize(mesh.findPath(a, b).data());
}
BENCHMARK(BM_FindPathShort)->Unit(benchmark::kMicrosecond);

void BM_IsReachable(benchmark::State& state) {
  const bt::NavMesh& mesh = levelMesh();
  // The same two ends as BM_FindPathAcross, so the two times can be compared directly.
  const glm::vec3 a{2.0f, bt::test::rollingHeight(2, 2), 2.0f};
  const glm::vec3 b{198.0f, bt::test::rollingHeight(198, 198), 198.0f};
  for (auto _ : state) benchmark::DoNotOptimize(mesh.isReachable(a, b));
}
BENCHMARK(BM_IsReachable)->Unit(benchmark::kMicrosecond);

// One agent step at 60 Hz partway along the long path (what each walker costs per frame).
void BM_AgentUpdate(benchmark::State& state) {
  const bt::NavMesh& mesh = levelMesh();
  bt::NavAgent agent(mesh, {.speed = 4.0f});
  const glm::vec3 a{2.0f, bt::test::rollingHeight(2, 2), 2.0f};
  const glm::vec3 b{198.0f, bt::test::rollingHeight(198, 198), 198.0f};
  if (!agent.warp(a) || !agent.setDestination(b)) {
    state.SkipWithError("no path");
    return;
  }
  for (auto _ : state) {
    agent.update(1.0f / 60.0f);
    // At 4 m/s the walk of 277 m or more takes over 4,000 updates, so this restart is rare. It is
    // kept off the clock because it includes a path search.
    if (!agent.hasPath()) {
      state.PauseTiming();
      (void)agent.warp(a);
      (void)agent.setDestination(b);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AgentUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
