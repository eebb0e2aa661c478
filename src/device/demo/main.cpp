// Renders the demo scene in a window, or offscreen for screenshots:
//   SDL_VIDEODRIVER=offscreen bt_render_demo --frames 3 --screenshot shot.png
// Options: --width W --height H --frames N --time T (scene time of the first frame)
//          --screenshot FILE --es (OpenGL ES context)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/DesktopWindow.h"
#include "device/FrameLimiter.h"
#include "device/GlRenderer.h"
#include "device/demo/DemoScene.h"
#include "platform/log/Log.h"

int main(int argc, char** argv) {
  bt::DesktopWindowSettings ws;
  ws.title = "Burrowtide render demo";
  int frames = -1;
  float time = 0.0f;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--width" && hasValue) ws.width = std::atoi(argv[++i]);
    else if (a == "--height" && hasValue) ws.height = std::atoi(argv[++i]);
    else if (a == "--frames" && hasValue) frames = std::atoi(argv[++i]);
    else if (a == "--time" && hasValue) time = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--screenshot" && hasValue) shot = argv[++i];
    else if (a == "--es") ws.openGlEs = true;
    else {
      std::fprintf(stderr, "usage: %s [--width W] [--height H] [--frames N] [--time T] "
                           "[--screenshot FILE] [--es]\n", argv[0]);
      return 2;
    }
  }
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
    scene.fill(frame, time, renderer->outputSize());
    renderer->render(frame);
    if (!shot.empty() && n + 1 == frames) {
      if (!renderer->screenshot(shot)) return 1;
      bt::log::info("demo: wrote " + shot);
    }
    window->present();
    time += static_cast<float>(limiter.waitForNextFrame());
  }
  return 0;
}
