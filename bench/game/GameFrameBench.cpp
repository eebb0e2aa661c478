// The game as the player gets it, at 1280 x 720 through the real renderer (SDL's
// offscreen driver when no display is set), frame cap off.
//
// Per scene and level: fps of frames drawn (the renderer keeps the driver at most
// a frame ahead and is finished before the clock is read), the 50th/95th/99th
// percentile and worst frame in ms after the first, and the peak resident memory
// of the run (each run is a process of its own, set up as the game's). "full" draws the 3D scene at full resolution, "auto" lets the render
// scale follow the frame time. Two rasteriser threads, as on a small machine:
//   LP_NUM_THREADS=2 taskset -c 0,1 bt_game_bench
// Cold start: process start to the first main-menu frame (the splash screens wait
// on purpose: that part is reported apart), and the loading screen to the first
// frame of the level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "CrowdSetUp.h"
#include "app/Game.h"
#include "app/HeapTuning.h"
#include "platform/render/Renderer.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// Starts the peak-memory count afresh (the kernel's high-water mark for this process).
void resetPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double peakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      in >> kb;
      return kb / 1024.0;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0.0;
}

struct Run {
  const char* scene;
  std::vector<std::pair<const char*, int>> prefs;
  std::optional<float> renderScale = 1.0f;
  long frames = 600;
  std::optional<double> seconds{};
  bool botPlays = false;  // past the opening flight and the info panel, into play
  int creatures = 0;      // chasers placed round the player as the level starts
};

struct Result {
  bool ok = false;
  bt::Game::RunStats stats;
  double peakMb = 0.0;
  double draws = 0.0, triangles = 0.0;  // the last frame's
};

Result playHere(const Run& run) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const fs::path dir = fs::temp_directory_path() / ("bt_game_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!run.prefs.empty()) {
    auto prefs = bt::SqlitePrefStore::open(dir);
    for (const auto& [key, value] : run.prefs) prefs->setInt(key, value);
  }
  const char* assets = std::getenv("BT_ASSET_DIR");
  bt::Options o;
  o.scene = run.scene;
  if (run.seconds) o.seconds = run.seconds;
  else o.frames = run.frames;
  o.uncapped = true;
  o.autoplay = run.botPlays;
  o.renderScale = run.renderScale;
  o.dataDir = dir.string();
  // $BT_BENCH_SCREENSHOT: a picture of each run's last frame, to look at what was measured.
  if (const char* shot = std::getenv("BT_BENCH_SCREENSHOT")) o.screenshot = shot;
  Result r;
  resetPeakRss();
  {
    bt::Game game(o, assets ? assets : BT_BENCH_ASSET_DIR);
    if (run.creatures > 0) game.setFrameHook(bt::bench::crowdHook(game, run.creatures));
    // A bot's level that is lost or not won in the frames given still counts.
    const int code = game.run();
    r.ok = code == 0 || (run.botPlays && code == 1);
    r.stats = game.runStats();
    if (const bt::IRenderer* renderer = game.renderer()) {
      r.draws = renderer->stats().drawCalls;
      r.triangles = renderer->stats().triangles;
    }
  }
  r.peakMb = peakRssMb();
  fs::remove_all(dir);
  return r;
}

std::string encode(const Result& r) {
  std::ostringstream out;
  out << std::setprecision(17) << r.ok << ' ' << r.peakMb << ' ' << r.draws << ' ' << r.triangles << ' ' << r.stats.frames << ' ' << r.stats.wallSeconds
      << ' ' << r.stats.workSeconds << ' ' << r.stats.frameSeconds.size();
  for (float f : r.stats.frameSeconds) out << ' ' << f;
  out << ' ' << r.stats.sceneStarts.size();
  for (const auto& [name, at] : r.stats.sceneStarts) out << ' ' << name << ' ' << at;
  return out.str();
}

Result decode(const std::string& text) {
  std::istringstream in(text);
  Result r;
  std::size_t n = 0;
  in >> r.ok >> r.peakMb >> r.draws >> r.triangles >> r.stats.frames >> r.stats.wallSeconds >> r.stats.workSeconds >> n;
  r.stats.frameSeconds.resize(in ? n : 0);
  for (float& f : r.stats.frameSeconds) in >> f;
  in >> n;
  for (std::size_t i = 0; in && i < n; ++i) {
    std::pair<std::string, double> s;
    if (in >> s.first >> s.second) r.stats.sceneStarts.push_back(s);
  }
  if (!in) r.ok = false;
  return r;
}

// Each run is a process of its own, set up as the game's main() does: its peak
// memory is its own (not the high-water mark of the runs before it), and no
// driver state carries over. The parent never opens a window, so it forks
// with one thread.
Result play(const Run& run) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    bt::padHeapForFrames();
    const std::string out = encode(playHere(run));
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(1);
      done += std::size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) text.append(buf, std::size_t(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return decode(text);
}

double percentileMs(std::vector<float> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = std::size_t(std::min<double>(double(v.size() - 1), q * double(v.size() - 1) + 0.5));
  return 1000.0 * double(v[i]);
}

void frames(benchmark::State& state, Run run) {
  Result r;
  for (auto _ : state) {
    r = play(run);
    if (!r.ok) {
      state.SkipWithError("the game did not run");
      return;
    }
  }
  auto& s = r.stats;
  // The first frame builds the draw states and merges the scenery: the cold-start run measures it.
  if (!s.frameSeconds.empty()) s.frameSeconds.erase(s.frameSeconds.begin());
  state.counters["fps"] = double(s.frames) / s.wallSeconds;
  state.counters["work_ms"] = 1000.0 * s.workSeconds / double(std::max(s.frames, 1L));
  state.counters["p50_ms"] = percentileMs(s.frameSeconds, 0.50);
  state.counters["p95_ms"] = percentileMs(s.frameSeconds, 0.95);
  state.counters["p99_ms"] = percentileMs(s.frameSeconds, 0.99);
  state.counters["worst_ms"] = percentileMs(s.frameSeconds, 1.0);
  state.counters["peak_rss_mb"] = r.peakMb;
  state.counters["draws"] = r.draws;
  state.counters["triangles"] = r.triangles;
}

double firstFrameOf(const bt::Game::RunStats& s, const std::string& scene) {
  for (const auto& [name, at] : s.sceneStarts) {
    if (name == scene) return at;
  }
  return -1.0;
}

void BM_ColdStartToMenu(benchmark::State& state) {
  Result r;
  double toMenu = -1.0;
  double firstFrame = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    r = play({"splash", {}, std::nullopt, 0, 16.0});
    const double setUp =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - r.stats.wallSeconds;
    toMenu = firstFrameOf(r.stats, "MainMenu");
    if (!r.ok || toMenu < 0.0) {
      state.SkipWithError("the menu never came");
      return;
    }
    toMenu += setUp;
    firstFrame = setUp + (r.stats.sceneStarts.empty() ? 0.0 : r.stats.sceneStarts.front().second);
  }
  state.counters["first_frame_s"] = firstFrame;
  state.counters["to_menu_s"] = toMenu;
  state.counters["worst_ms"] = percentileMs(r.stats.frameSeconds, 1.0);
  state.counters["peak_rss_mb"] = r.peakMb;
}

void BM_TapToPlay(benchmark::State& state) {
  Result r;
  double toLevel = -1.0;
  for (auto _ : state) {
    r = play({"Loading", {{"Level", 1}}, std::nullopt, 0, 8.0});
    toLevel = firstFrameOf(r.stats, "MainScene");
    if (!r.ok || toLevel < 0.0) {
      state.SkipWithError("the level never came");
      return;
    }
  }
  state.counters["to_level_s"] = toLevel;
  state.counters["worst_ms"] = percentileMs(r.stats.frameSeconds, 1.0);
}

}  // namespace

BENCHMARK_CAPTURE(frames, JungleShowcase_full, Run{"Jungle", {}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainMenu_full, Run{"MainMenu", {}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level0_full, Run{"MainScene", {}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level0_auto, Run{"MainScene", {}, std::nullopt})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
// Fixed scales: the cost of the 3D pass against its pixels.
BENCHMARK_CAPTURE(frames, MainScene_level0_scale50, Run{"MainScene", {}, 0.5f})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level0_scale35, Run{"MainScene", {}, 0.35f})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level9_full, Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
// Level 9 with 200 scorpions chasing a player who stands still, and without
// them: 1800 frames, so most are past the flight, with the pile in view.
BENCHMARK_CAPTURE(frames, MainScene_creatures200_full,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, 1.0f, 1800, {}, false, 200})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
// The same at the other crowd sizes the simulation bench steps, for the table of cost by size.
BENCHMARK_CAPTURE(frames, MainScene_creatures5_full,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, 1.0f, 1800, {}, false, 5})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_creatures50_full,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, 1.0f, 1800, {}, false, 50})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_creatures500_full,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, 1.0f, 1800, {}, false, 500})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_creatures0_full,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, 1.0f, 1800, {}, false, 0})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level9_auto, Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, std::nullopt})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_freeRoam_full, Run{"MainScene", {{"mode", 1}, {"modelock", 1}}})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_freeRoam_auto, Run{"MainScene", {{"mode", 1}, {"modelock", 1}}, std::nullopt})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
// 30 s of the level as the test bot plays it: the flight, the info panel, then play.
BENCHMARK_CAPTURE(frames, MainScene_level0_played_auto, Run{"MainScene", {}, std::nullopt, 1800, {}, true})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, MainScene_level9_played_auto,
                  Run{"MainScene", {{"Level", 9}, {"SavedLevel", 9}}, std::nullopt, 1800, {}, true})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToMenu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToPlay)->Iterations(1)->Unit(benchmark::kMillisecond);
