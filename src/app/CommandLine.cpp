/*
 * Reads the argument list into Options in one pass from left to right, and supplies the help text.
 * The pass stops at the first problem and describes it in out.error; an empty error means success.
 * Options read before the problem stay set in the result, so a caller has to look at error first.
 * A repeated option overwrites its earlier value.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace bt {

// The defaults and limits quoted here are plain text, so a change to the checks in
// parseCommandLine has to be copied by hand.
std::string usage() {
  return "usage: burrowtide [options]\n"
         "  --data-dir DIR     where the saved state and local service files live\n"
         "  --headless         no window; fixed 1/60 s frames, as fast as possible\n"
         "  --scene NAME       start in this scene instead of \"splash\"\n"
         "  --frames N         stop after N frames\n"
         "  --seconds S        stop after S seconds of frames (simulated when headless)\n"
         "  --screenshot FILE  write a PNG of the last frame\n"
         "  --autoplay         let the test bot play: with --scene, the stored level; without,\n"
         "                     the whole game from boot, through the menus\n"
         "  --levels N         from boot, end the run after N levels won in a row (default 1)\n"
         "  --bot expert|novice  which bot: expert (the default) knows the level; novice\n"
         "                     plays by what a person sees, at a person's speed\n"
         "  --seed N           the novice's aim errors and timing come from N (default 1)\n"
         "  --offline          the local ad and analytics services see no network\n"
         "  --log FILE         also write the log to FILE\n"
         "  --render-scale S   3D resolution: auto (follows the frame time) or 0.5 to 1\n"
         "  --window WxH       window size in pixels, at least 320x240 (default 1280x720)\n"
         "  --trace FILE       write what the player sees to FILE, one JSON line per 15 frames\n"
         "  --help             show this text\n";
}

namespace {
// A whole number from lo to hi written out in full, or none.
std::optional<long long> wholeNumber(const std::string& v, long long lo, long long hi) {
  char* end = nullptr;
  // strtoll leaves errno alone on success, so an old value has to be cleared first.
  errno = 0;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  // An empty string needs its own test, since end then already sits on the terminator. "12x" fails
  // because end stops at the x, and a number too big for long long fails by errno.
  if (v.empty() || *end != '\0' || errno != 0 || n < lo || n > hi) return std::nullopt;
  return n;
}
}  // namespace

ParsedOptions parseCommandLine(const std::vector<std::string>& args) {
  ParsedOptions out;
  Options& o = out.options;
  // Moves the caller's i on to the value, so the loop does not read it as an option. Whatever
  // comes next is taken: "--scene --headless" asks for a scene called "--headless".
  auto needValue = [&](std::size_t& i, const std::string& name) -> const std::string* {
    if (i + 1 >= args.size()) {
      out.error = "option " + name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  // The error test ends the loop after an unknown option, the one branch that sets error without a
  // break.
  for (std::size_t i = 0; i < args.size() && out.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad option after --help still sets error.
      o.help = true;
    } else if (a == "--data-dir" || a == "--scene" || a == "--screenshot" || a == "--log" || a == "--trace") {
      // --log is the last arm of the choice below, so a name added to the test above without its
      // own arm would overwrite logFile.
      const std::string* v = needValue(i, a);
      if (!v) break;
      if (v->empty()) {
        out.error = "option " + a + " needs a non-empty value";
        break;
      }
      (a == "--data-dir"     ? o.dataDir
       : a == "--scene"      ? o.scene
       : a == "--screenshot" ? o.screenshot
       : a == "--trace"      ? o.traceFile
                             : o.logFile) = *v;
    } else if (a == "--frames") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      // The limit is that of long itself, so the cast below keeps the value even where long has 32
      // bits.
      const auto n = wholeNumber(*v, 0, std::numeric_limits<long>::max());
      if (!n) {
        out.error = "--frames needs a whole number of frames, got '" + *v + "'";
        break;
      }
      o.frames = long(*n);
    } else if (a == "--seconds") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      char* end = nullptr;
      errno = 0;
      const double s = std::strtod(v->c_str(), &end);
      // strtod reads "inf" and "nan" as numbers, and isfinite is what refuses them. Zero passes.
      if (v->empty() || *end != '\0' || errno != 0 || !std::isfinite(s) || s < 0) {
        out.error = "--seconds needs a number of seconds, got '" + *v + "'";
        break;
      }
      o.seconds = s;
    } else if (a == "--bot") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      if (*v != "expert" && *v != "novice") {
        out.error = "--bot needs expert or novice, got '" + *v + "'";
        break;
      }
      o.bot = *v;
    } else if (a == "--levels") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      const auto n = wholeNumber(*v, 1, 1000);
      if (!n) {
        out.error = "--levels needs a number of levels from 1 to 1000, got '" + *v + "'";
        break;
      }
      o.levels = int(*n);
    } else if (a == "--seed") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      const auto n = wholeNumber(*v, 0, 0xffffffffLL);
      if (!n) {
        out.error = "--seed needs a whole number from 0 to 4294967295, got '" + *v + "'";
        break;
      }
      o.seed = std::uint32_t(*n);
    } else if (a == "--render-scale") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      if (*v == "auto") {
        // Undoes an earlier number: "--render-scale 0.7 --render-scale auto" ends on auto.
        o.renderScale.reset();
        continue;
      }
      char* end = nullptr;
      errno = 0;
      const double k = std::strtod(v->c_str(), &end);
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (v->empty() || *end != '\0' || errno != 0 || !(k >= 0.5 && k <= 1.0)) {
        out.error = "--render-scale needs auto or a number from 0.5 to 1, got '" + *v + "'";
        break;
      }
      o.renderScale = float(k);
    } else if (a == "--window") {
      const std::string* v = needValue(i, a);
      if (!v) break;
      int w = 0, h = 0;
      char tail = 0;
      // tail catches anything after the height: "1280x720" fills two fields and passes, while
      // "1280x720p" fills three and "1280" only one, and both are refused.
      if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 240 || w > 16384 || h > 16384) {
        out.error = "--window needs a size such as 1280x720 (at least 320x240), got '" + *v + "'";
        break;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else {
      out.error = "unknown option '" + a + "'";
    }
  }
  return out;
}

}  // namespace bt
