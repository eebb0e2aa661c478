// Frames per second of the game's busiest scenes at 1280 x 720, drawn by the
// real renderer (SDL's offscreen driver when no display is set), frame cap off.
// Counters: fps (frames over wall time) and work_ms (simulation and drawing per frame).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/Game.h"

namespace {

void runScene(benchmark::State& state, const char* scene) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto dir = std::filesystem::temp_directory_path() / ("bt_game_bench_" + std::to_string(::getpid()));
  const char* assets = std::getenv("BT_ASSET_DIR");
  double fps = 0.0, work = 0.0;
  for (auto _ : state) {
    bt::Options o;
    o.scene = scene;
    o.frames = 300;
    o.uncapped = true;
    o.dataDir = dir.string();
    bt::Game game(o, assets ? assets : BT_BENCH_ASSET_DIR);
    if (game.run() != 0) {
      state.SkipWithError("the game did not run");
      break;
    }
    const auto& s = game.runStats();
    fps = double(s.frames) / s.wallSeconds;
    work = 1000.0 * s.workSeconds / double(s.frames);
  }
  state.counters["fps"] = fps;
  state.counters["work_ms"] = work;
  std::filesystem::remove_all(dir);
}

void BM_JungleShowcase(benchmark::State& state) { runScene(state, "Jungle"); }
void BM_GameSceneLevel0(benchmark::State& state) { runScene(state, "MainScene"); }

BENCHMARK(BM_JungleShowcase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneLevel0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
