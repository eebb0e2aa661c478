#pragma once
// Waiting routines as C++20 coroutines.
//
//   bt::Routine OffImage() {
//     co_await bt::WaitSeconds{1.0f};   // game seconds: stands still at time scale 0
//     HurtImage->setActive(false);
//     co_await bt::NextFrame{};
//   }
//   ...
//   StartCoroutine(OffImage());
//
// A routine runs synchronously up to its first wait when started. It belongs to
// the component that started it and stops for good (its frame is destroyed,
// locals and all) when that component's object is switched off or removed.

#include "platform/core/Coroutine.h"
#include <exception>
#include <memory>
#include <utility>

namespace bt {

class World;
class Component;

namespace detail {
struct RoutineState;
}

class Routine {
 public:
  struct promise_type {
    std::shared_ptr<detail::RoutineState> state;
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over (used by Component::StartCoroutine).
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_{};
};

namespace detail {
// Shared between the owning component, the scheduler and the coroutine.
struct RoutineState {
  Routine::Handle handle{};
  World* world = nullptr;
  Component* owner = nullptr;
  bool alive = true;
  bool waiting = false;  // suspended on a wait that the scheduler will resume
  bool running = false;  // inside resume(): its frame must not be destroyed yet
  void destroyFrame();
};
void scheduleResume(const std::shared_ptr<RoutineState>& state, double seconds, bool nextFrameOnly);
}  // namespace detail

// Resumes after this many seconds of game time (at the first frame at or after).
struct WaitSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::scheduleResume(h.promise().state, seconds, false); }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::scheduleResume(h.promise().state, 0.0, true); }
  void await_resume() const noexcept {}
};

// A handle to a started routine, for stopping it or asking whether it still runs.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool running() const {
    auto s = state_.lock();
    return s && s->alive;
  }
  void stop();

 private:
  std::weak_ptr<detail::RoutineState> state_;
};

}  // namespace bt
