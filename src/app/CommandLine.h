#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bt {

struct Options {
  std::string dataDir;     // empty: the XDG data home
  bool headless = false;   // no window, fixed 1/60 s steps, as fast as it can
  std::string scene;       // start here instead of "splash"
  std::optional<long> frames;
  std::optional<double> seconds;
  std::string screenshot;  // PNG of the last frame
  bool autoplay = false;   // the test bot plays the stored level
  std::string bot = "expert";  // which test bot: "expert" (sees the whole level) or "novice" (plays by sight)
  std::uint32_t seed = 1;      // the novice's hand: its aim errors come from this
  int levels = 1;              // from boot, the bot's run ends after this many levels won in a row
  bool offline = false;    // the local services see no network
  std::string logFile;
  std::string traceFile;   // what the player sees, as JSON lines (see Trace.h)
  bool help = false;
  bool uncapped = false;  // no frame cap (benchmarks; not on the command line)
  std::optional<float> renderScale;  // of the 3D scene, 0.5..1; none: follows the frame time
  int windowWidth = 1280;  // --window WxH: the window (headless: the screen the UI lays out for)
  int windowHeight = 720;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the line was fine
};

ParsedOptions parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace bt
