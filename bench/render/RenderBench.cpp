// Frame cost of the GL renderer at 1280x720 on the offscreen driver, glFinish per frame.
// "Time" is the wall time of a frame (1 / fps); "CPU" is the submitting thread's share.
// Mesa's llvmpipe uses LP_NUM_THREADS rasteriser threads (default: all cores):
//   LP_NUM_THREADS=2 bt_render_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "device/DesktopWindow.h"
#include "device/GlRenderer.h"
#include "device/demo/DemoScene.h"

namespace {

struct Context {
  std::unique_ptr<bt::DesktopWindow> window;
  std::unique_ptr<bt::GlRenderer> renderer;
};

Context& context() {
  static Context c = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Context ctx;
    bt::DesktopWindowSettings s;
    s.width = 1280;
    s.height = 720;
    s.vsync = false;
    ctx.window = bt::DesktopWindow::create(s);
    if (ctx.window) ctx.renderer = bt::GlRenderer::create(*ctx.window);
    return ctx;
  }();
  return c;
}

// The busy level: ~48k triangles of trees and rocks on a terrain (about 19k of them in
// view, the rest culled), 200 particles, a UI with panels and text.
bt::demo::SceneSettings busy() {
  bt::demo::SceneSettings s;
  s.trees = 200;
  s.rocks = 40;
  s.particles = 200;
  return s;
}

void runScene(benchmark::State& state, const bt::demo::SceneSettings& settings, bool camera) {
  Context& c = context();
  if (!c.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  bt::demo::DemoScene scene(*c.renderer, settings);
  bt::RenderFrame frame;
  float t = 0.0f;
  for (auto _ : state) {
    scene.fill(frame, t, c.renderer->outputSize());
    if (!camera) frame.camera.reset();
    c.renderer->render(frame);
    c.renderer->finish();
    t += 1.0f / 60.0f;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["triangles"] = c.renderer->stats().triangles;
  state.counters["culled"] = c.renderer->stats().culledDraws;
}

void BM_BusyScene(benchmark::State& state) { runScene(state, busy(), true); }
BENCHMARK(BM_BusyScene)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Twice the forest: about 40k triangles left on screen after culling.
void BM_DenseScene(benchmark::State& state) {
  auto s = busy();
  s.trees = 450;
  s.rocks = 90;
  runScene(state, s, true);
}
BENCHMARK(BM_DenseScene)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same at a quarter of the pixels: shows how much of the frame is pixel work.
void BM_BusySceneQuarterPixels(benchmark::State& state) {
  Context& c = context();
  if (c.window) c.window->setSize(640, 360);
  runScene(state, busy(), true);
  if (c.window) c.window->setSize(1280, 720);
}
BENCHMARK(BM_BusySceneQuarterPixels)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The 3D scene at 75% and 50% of the output size, scaled up (the UI stays full size).
void BM_BusySceneRenderScale(benchmark::State& state) {
  Context& c = context();
  if (c.renderer) c.renderer->setRenderScale(static_cast<float>(state.range(0)) / 100.0f);
  runScene(state, busy(), true);
  if (c.renderer) c.renderer->setRenderScale(1.0f);
}
BENCHMARK(BM_BusySceneRenderScale)->Arg(75)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BusySceneNoUi(benchmark::State& state) {
  auto s = busy();
  s.ui = false;
  runScene(state, s, true);
}
BENCHMARK(BM_BusySceneNoUi)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SmallScene(benchmark::State& state) { runScene(state, {}, true); }
BENCHMARK(BM_SmallScene)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Menus: the clear and the UI only.
void BM_UiOnly(benchmark::State& state) { runScene(state, busy(), false); }
BENCHMARK(BM_UiOnly)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A shop-like screen: 80 labels re-laid out every frame, no 3D.
void BM_TextHeavyUi(benchmark::State& state) {
  Context& c = context();
  if (!c.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  bt::RenderFrame frame;
  for (int i = 0; i < 80; ++i) {
    const float x = 20.0f + static_cast<float>(i % 4) * 310.0f, y = 20.0f + static_cast<float>(i / 4) * 34.0f;
    frame.ui.push_back(bt::UiImage{.rect = {x, y, 300, 30}, .color = {0.1f, 0.3f, 0.2f, 0.9f}});
    frame.ui.push_back(bt::UiText{.rect = {x + 6, y, 288, 30},
                                  .text = "Golden acorn x" + std::to_string(i) + " - 250 coins",
                                  .pixelSize = 18, .alignV = bt::TextAlignV::Middle, .bold = i % 3 == 0});
  }
  for (auto _ : state) {
    c.renderer->render(frame);
    c.renderer->finish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextHeavyUi)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
