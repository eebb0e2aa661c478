// The simulation step of a level as the test bot plays it, headless: from after
// the frame's input and bot to the end of the frame's removals (components,
// physics, triggers, navigation agents, animation), without drawing and without
// the bot's own path search. Reports the 50th/99th percentile and the worst step
// of a run in ms; the first seconds (the level's start and its opening flight)
// are left out. The creatures runs crowd level 9 with that many chasers round a
// player who stands still (no bot), to show how the step grows with a crowd.
//   bt_sim_bench --benchmark_filter=level9
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "CrowdSetUp.h"
#include "app/Game.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Level {
  std::vector<std::pair<const char*, int>> prefs;
  double seconds = 40.0;
  double skipSeconds = 4.0;
  int creatures = 0;  // placed round the player; the bot then stays out
};

double percentileMs(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = std::size_t(std::min<double>(double(v.size() - 1), q * double(v.size() - 1) + 0.5));
  return 1000.0 * v[i];
}

std::vector<double> playSteps(const Level& level, bool& ok) {
  const fs::path dir = fs::temp_directory_path() / ("bt_sim_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    auto prefs = bt::SqlitePrefStore::open(dir);
    for (const auto& [key, value] : level.prefs) prefs->setInt(key, value);
  }
  const char* assets = std::getenv("BT_ASSET_DIR");
  bt::Options o;
  o.headless = true;
  o.autoplay = level.creatures == 0;
  o.scene = "MainScene";
  o.seconds = level.seconds;
  o.dataDir = dir.string();
  std::vector<double> steps;
  {
    bt::LogSink previous = bt::log::setSink([](bt::LogLevel, std::string_view) {});
    bt::Game game(o, assets ? assets : BT_BENCH_ASSET_DIR);
    Clock::time_point begin{};
    bool hooked = false;
    const long skipFrames = long(level.skipSeconds * 60.0);
    game.setFrameHook([&, crowd = bt::bench::crowdHook(game, level.creatures)](long frame) mutable {
      crowd(frame);
      if (hooked) return;
      hooked = true;
      // Registered after the input and the bot, so their frame-start work is not counted.
      game.world().addSystem(bt::World::Phase::FrameStart, [&] { begin = Clock::now(); });
      game.world().addSystem(bt::World::Phase::EndOfFrame, [&, frame0 = frame] {
        if (long(game.world().time().frameCount) > frame0 + skipFrames)
          steps.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
      });
    });
    const int code = game.run();
    // 1 is a lost level or one not won in time: the steps still count.
    ok = code == 0 || code == 1;
    bt::log::setSink(std::move(previous));
  }
  fs::remove_all(dir);
  return steps;
}

void steps(benchmark::State& state, Level level) {
  std::vector<double> s;
  for (auto _ : state) {
    bool ok = false;
    s = playSteps(level, ok);
    if (!ok || s.empty()) {
      state.SkipWithError("the level did not run");
      return;
    }
  }
  state.counters["steps"] = double(s.size());
  state.counters["p50_ms"] = percentileMs(s, 0.50);
  state.counters["p99_ms"] = percentileMs(s, 0.99);
  state.counters["worst_ms"] = percentileMs(s, 1.0);
}

BENCHMARK_CAPTURE(steps, level9, Level{{{"Level", 9}, {"SavedLevel", 9}}})->Iterations(1)->Unit(benchmark::kMillisecond);
// Level 9 crowded; 20 s, the first 6 (the flight, the crowd's first run in) left out.
BENCHMARK_CAPTURE(steps, creatures5, Level{{{"Level", 9}, {"SavedLevel", 9}}, 20.0, 6.0, 5})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(steps, creatures50, Level{{{"Level", 9}, {"SavedLevel", 9}}, 20.0, 6.0, 50})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(steps, creatures200, Level{{{"Level", 9}, {"SavedLevel", 9}}, 20.0, 6.0, 200})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(steps, creatures500, Level{{{"Level", 9}, {"SavedLevel", 9}}, 20.0, 6.0, 500})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(steps, level0, Level{{}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(steps, freeRoam, Level{{{"mode", 1}, {"modelock", 1}}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
