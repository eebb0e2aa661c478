#pragma once
// Builds the engine and the game's services and runs the frame loop, in a
// window (the desktop device layer) or headless.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <optional>

#include <glm/glm.hpp>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace bt {

struct ServiceContext;
class IAudioDevice;
class IRenderer;
class SceneRenderer;
class DesktopWindow;
struct DeviceInput;
class Bot;
class TraceWriter;

// Where the game's assets are: $BT_ASSET_DIR, next to the executable, or the source tree.
std::filesystem::path findAssetDir(const char* argv0);

class Game {
 public:
  Game(Options options, std::filesystem::path assetDir);
  ~Game();

  // Process exit code: 0 when the run ended as asked.
  int run();

  World& world() { return *world_; }
  // The window of a windowed run (null when headless or before run()).
  DesktopWindow* window() { return window_.get(); }
  // What draws the frames (null before run()); a tool may photograph a frame with it.
  IRenderer* renderer() { return renderer_.get(); }

  // Called at the start of every frame, before the devices are read, with the
  // number of frames done so far: tests push real device events from here.
  void setFrameHook(std::function<void(long frame)> hook) { frameHook_ = std::move(hook); }
  // The view-projection the last frame was drawn with (null when no camera drew),
  // and that frame's output size: what the trace writes and tests judge by.
  [[nodiscard]] const std::optional<glm::mat4>& drawnViewProjection() const { return drawnViewProj_; }
  [[nodiscard]] glm::ivec2 drawnViewport() const { return drawnViewport_; }

  // The page's "turn your phone sideways" cover is up: the game stands still
  // behind it (no step, no input) until it goes.
  void setCovered(bool on) { covered_ = on; }
  [[nodiscard]] bool covered() const { return covered_; }

  // Figures of the last windowed run (benchmarks read them).
  struct RunStats {
    long frames = 0;
    double wallSeconds = 0.0;
    double workSeconds = 0.0;  // simulation and drawing, without the frame cap's waits
    std::vector<float> frameSeconds;  // each drawn frame, start to start (windowed runs)
    // Each scene shown, with the seconds from the run's start to the end of its first frame.
    std::vector<std::pair<std::string, double>> sceneStarts;
  };
  const RunStats& runStats() const { return stats_; }

 private:
  bool setUp();
  bool openWindow();
  // Before a closing write that may wait: says so on screen, when a window is up.
  void showClosingNotice();
  bool loadFirstScene();
  int runHeadless();
  int runWindowed();
  void routePointers(const DeviceInput& in);
  bool finished(long frames, double seconds) const;
  // Once per frame, before the step: the player's look settings from the store.
  void applyLookSettings();
  // The mouse is held for looking only while the player steers in a focused
  // window; `blocked`: an ad, the consent form or the cover holds the game.
  void updatePointerCapture(bool blocked);
  void writeTrace(long frame, double seconds);
  int exitCode() const;

  Options options_;
  std::filesystem::path assetDir_;
  std::filesystem::path dataDir_;
  TypeRegistry types_;
  std::unique_ptr<PrefStore> prefs_;
  ScreenInfo screen_;
  std::unique_ptr<DesktopWindow> window_;
  std::unique_ptr<IRenderer> renderer_;
  std::unique_ptr<IAudioDevice> audio_;
  std::unique_ptr<World> world_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<SceneRenderer> view_;
  std::unique_ptr<ServiceContext> services_;
  std::unique_ptr<Bot> bot_;
  std::unique_ptr<TraceWriter> trace_;
  std::function<void(long)> frameHook_;
  std::optional<glm::mat4> drawnViewProj_;
  glm::ivec2 drawnViewport_{0};
  void noteDrawnView();
  bool focused_ = true;
  bool covered_ = false;
  // Escape or the pad's Back closed an ad and is still held: the game behind gets it only once let go.
  bool backTaken_ = false;
  RunStats stats_;
};

void registerAllComponents(TypeRegistry& types);

}  // namespace bt
