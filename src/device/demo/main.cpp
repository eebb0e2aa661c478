// Renders the demo scene in a window, or offscreen for screenshots:
//   SDL_VIDEODRIVER=offscreen bt_render_demo --frames 3 --screenshot shot.png
// Options: --width W --height H --frames N --time T (scene time of the first frame)
//          --screenshot FILE --es (OpenGL ES context)
//          --text-sheet (no scene: text sizes, alignments and wrapping, for eyeballing)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/DesktopWindow.h"
#include "device/FrameLimiter.h"
#include "device/GlRenderer.h"
#include "device/demo/DemoScene.h"
#include "platform/log/Log.h"

namespace {

// Fills the frame with three blocks: one row per text size on the left, a three by three grid of
// alignments on the right, and wrapped and special-character samples below. Positions are fixed
// numbers, so moving one block can make it overlap another.
void fillTextSheet(bt::RenderFrame& f) {
  using namespace bt;
  // The caller reuses one frame for the whole loop, so the last round's entries must go before the
  // push_backs below, or they would pile up.
  f.clear();
  f.camera.reset();
  f.clearColor = {0.93f, 0.93f, 0.9f, 1};
  const glm::vec4 ink{0.1f, 0.1f, 0.12f, 1};
  float y = 10;
  // Each row is 1.3 times its text size high, with a gap of 4 after it: the 10 px row starts at y
  // 10 and is 13 high, so the 12 px row starts at 27.
  for (float px : {10.0f, 12.0f, 14.0f, 18.0f, 24.0f, 32.0f, 48.0f}) {
    f.ui.push_back(UiText{.rect = {10, y, 620, px * 1.3f},
                          .text = std::to_string(static_cast<int>(px)) +
                                  " px: The quick brown fox 0123456789",
                          .pixelSize = px, .color = ink, .wrap = false});
    y += px * 1.3f + 4;
  }
  const char* names[3][3] = {{"left top", "center top", "right top"},
                             {"left middle", "center middle", "right middle"},
                             {"left bottom", "center bottom", "right bottom"}};
  for (int v = 0; v < 3; ++v) {
    for (int h = 0; h < 3; ++h) {
      // Boxes are 195 by 95 on a step of 205 by 105, which leaves gaps of 10. The last one (h = 2,
      // v = 2) starts at 1070, 220.
      const UiRect r{660.0f + h * 205.0f, 10.0f + v * 105.0f, 195, 95};
      f.ui.push_back(UiImage{.rect = r, .color = {0.75f, 0.82f, 0.9f, 1}});
      // The loop counters become the alignment enums, so the rows and columns of names must keep
      // the enumerators' order, or a label would name the wrong alignment.
      f.ui.push_back(UiText{.rect = r, .text = names[v][h], .pixelSize = 18, .color = ink,
                            .alignH = static_cast<TextAlignH>(h), .alignV = static_cast<TextAlignV>(v)});
    }
  }
  const UiRect wrapBox{660, 340, 300, 200};
  f.ui.push_back(UiImage{.rect = wrapBox, .color = {0.85f, 0.9f, 0.8f, 1}});
  f.ui.push_back(UiText{.rect = wrapBox,
                        .text = "Wrapped, centred: collect all the golden berries hidden in the "
                                "jungle to open the next burrow.\nA second paragraph after a "
                                "line break. Supercalifragilisticexpialidocious!",
                        .pixelSize = 18, .color = ink, .alignH = TextAlignH::Center,
                        .alignV = TextAlignV::Middle});
  f.ui.push_back(UiText{.rect = {10, 560, 900, 40},
                        // Split literals: a hex escape would swallow the letters after it.
                        .text = "Bold, Latin-1 and symbols: Caf\xC3\xA9 \xC3\xBC" "ber na\xC3\xAF" "ve "
                                "\xE2\x82\xAC" "5 \xE2\x80\x94 \xE2\x98\x85 \xE2\x99\xA5 \xE2\x9C\x93 "
                                "missing: \xE4\xB8\xAD",
                        .pixelSize = 24, .color = {0.6f, 0.1f, 0.1f, 1}, .wrap = false, .bold = true});
}

}  // namespace

int main(int argc, char** argv) {
  bt::DesktopWindowSettings ws;
  ws.title = "Burrowtide render demo";
  // A negative count means no limit: the loop then runs until a quit request or Escape.
  int frames = -1;
  float time = 0.0f;
  std::string shot;
  bool textSheet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value matches only if another argument follows, so a trailing
    // "--width" ends in the usage message and exit code 2.
    const bool hasValue = i + 1 < argc;
    if (a == "--width" && hasValue) ws.width = std::atoi(argv[++i]);
    else if (a == "--height" && hasValue) ws.height = std::atoi(argv[++i]);
    else if (a == "--frames" && hasValue) frames = std::atoi(argv[++i]);
    else if (a == "--time" && hasValue) time = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--screenshot" && hasValue) shot = argv[++i];
    else if (a == "--es") ws.openGlEs = true;
    else if (a == "--text-sheet") textSheet = true;
    else {
      std::fprintf(stderr, "usage: %s [--width W] [--height H] [--frames N] [--time T] "
                           "[--screenshot FILE] [--es] [--text-sheet]\n", argv[0]);
      return 2;
    }
  }
  // The renderer is built on the window and the scene on the renderer. Being locals, they are
  // destroyed in reverse order, so each outlives what uses it.
  auto window = bt::DesktopWindow::create(ws);
  if (!window) return 1;
  auto renderer = bt::GlRenderer::create(*window);
  if (!renderer) return 1;
  bt::demo::DemoScene scene(*renderer);
  bt::FrameLimiter limiter;
  bt::RenderFrame frame;
  for (int n = 0; frames < 0 || n < frames; ++n) {
    const bt::DeviceInput& in = window->pollEvents();
    if (in.quitRequested || in.keys.pressed(bt::Key::Escape)) break;
    if (textSheet) fillTextSheet(frame);
    else scene.fill(frame, time, renderer->outputSize());
    renderer->render(frame);
    // Only the last frame is saved: with --frames 3 that is n = 2. Without --frames the count
    // stays -1 and never matches, so a screenshot needs a frame count.
    if (!shot.empty() && n + 1 == frames) {
      if (!renderer->screenshot(shot)) return 1;
      bt::log::info("demo: wrote " + shot);
    }
    window->present();
    // Time moves on only after a frame is done, so the first one shows exactly the --time value.
    time += static_cast<float>(limiter.waitForNextFrame());
  }
  return 0;
}
