#include "app/Game.h"

#include <cstdlib>
#include <unistd.h>

#include "app/Services.h"
#include "platform/log/Log.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace bt {

std::filesystem::path findAssetDir(const char* argv0) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("BT_ASSET_DIR"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path() / ".." / "share" / "burrowtide"}) {
    if (fs::exists(candidate / "scenes" / "scenes.json", ec)) return candidate;
  }
  return BT_SOURCE_ASSET_DIR;
}

Game::Game(Options options, std::filesystem::path assetDir)
    : options_(std::move(options)), assetDir_(std::move(assetDir)) {}

Game::~Game() {
  // Objects go before the services they use.
  world_.reset();
  if (services_) {
    while (!services_->keepAlive.empty()) services_->keepAlive.pop_back();
  }
}

bool Game::boot() {
  registerAllComponents(types_);
  const std::filesystem::path dataDir =
      options_.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options_.dataDir);
  prefs_ = SqlitePrefStore::open(dataDir);
  world_ = std::make_unique<World>(WorldSettings{assetDir_, &types_});
  world_->setService<PrefStore>(prefs_.get());
  world_->setService<ScreenInfo>(&screen_);
  ui_ = std::make_unique<UiSystem>(*world_);
  world_->setService<UiSystem>(ui_.get());
  services_ = std::make_unique<ServiceContext>(ServiceContext{*world_, options_, dataDir, assetDir_, {}});
  installServices(*services_);
  if (!world_->loadSceneTable("scenes/scenes.json")) return false;
  const std::string first = options_.scene.empty() ? "splash" : options_.scene;
  if (!world_->hasScene(first)) {
    log::error("unknown scene '" + first + "'");
    return false;
  }
  if (!world_->loadSceneNow(first)) return false;
  log::info("started in scene '" + first + "', data in " + dataDir.string());
  return true;
}

bool Game::finished(long frames, double seconds) const {
  if (world_->quitRequested()) return true;
  if (options_.frames && frames >= *options_.frames) return true;
  if (options_.seconds && seconds >= *options_.seconds - 1e-9) return true;
  return false;
}

int Game::runHeadless() {
  constexpr double kStep = 1.0 / 60.0;
  long frames = 0;
  double seconds = 0.0;
  if (!options_.frames && !options_.seconds) {
    log::warning("headless run without --frames or --seconds: running until the game quits");
  }
  while (!finished(frames, seconds)) {
    world_->step(kStep);
    ++frames;
    seconds += kStep;
  }
  return 0;
}

int Game::run() {
  if (!boot()) return 1;
  if (!options_.headless) {
    log::warning("no window in this build yet: running headless");
  }
  return runHeadless();
}

}  // namespace bt
