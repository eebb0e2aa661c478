// One frame of the world with many updating components, and the cost of
// delayed calls and routines at scale.
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

namespace bt {
namespace {

// Times World::step() under three loads: component updates, calls queued by name, and suspended
// coroutines. Each benchmark builds its own world and fills it before the timed loop, then takes
// one step of 1/60 s per iteration. Dividing by items gives the cost of one update, call or
// resume, with the fixed cost of a step spread over them.
class Spinner : public Component {
 public:
  float angle = 0.0f;
  void Tick() { angle += 1.0f; }
  // "Tick" is the name that BM_DelayedCalls passes to Invoke(), so the two strings must stay
  // equal.
  static void reflect(Reflector<Spinner>& r) { r.op("Tick", &Spinner::Tick); }

 protected:
  void update() override { angle += world().deltaTime(); }
};

class Idle : public Component {};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& o = world.createObject("o");
    o.addComponent<Spinner>();
    o.addComponent<Idle>();  // no frame step: must cost nothing per frame
  }
  world.step(1.0 / 60.0);  // starts
  for (auto _ : state) world.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DelayedCalls(benchmark::State& state) {
  TypeRegistry types;
  types.add<Spinner>("Spinner");
  World world(WorldSettings{{}, &types});
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 1000; ++i) spinners.push_back(&world.createObject("o").addComponent<Spinner>());
  for (auto _ : state) {
    // Queueing is timed along with the step, and that step also runs update() on the same 1000
    // spinners.
    for (Spinner* s : spinners) s->Invoke("Tick", 0.0f);
    world.step(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DelayedCalls)->Unit(benchmark::kMicrosecond);

class Waiter : public Component {
 public:
  Routine Loop() {
    // Never returns, so all 1000 routines are still waiting at every step.
    for (;;) co_await NextFrame{};
  }
};

void BM_RoutinesResumedPerFrame(benchmark::State& state) {
  TypeRegistry types;
  World world(WorldSettings{{}, &types});
  for (int i = 0; i < 1000; ++i) {
    auto& w = world.createObject("o").addComponent<Waiter>();
    w.StartCoroutine(w.Loop());
  }
  for (auto _ : state) world.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutinesResumedPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bt
