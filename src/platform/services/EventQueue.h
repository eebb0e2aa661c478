#pragma once
// Answers of the local services, delivered on the main thread after a delay
// of real (unscaled) seconds. Due events run in due order, then post order.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace bt {

class EventQueue {
 public:
  void post(double delaySeconds, std::function<void()> fn) {
    if (delaySeconds < 0.0) delaySeconds = 0.0;
    events_.emplace(Key{now_ + delaySeconds, seq_++}, std::move(fn));
  }
  // Moves the service clock on and runs what became due (including events
  // posted with no delay by the handlers that run now).
  void advance(double seconds) {
    if (seconds > 0.0) now_ += seconds;
    while (!events_.empty() && events_.begin()->first.due <= now_ + 1e-9) {
      auto fn = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      if (fn) fn();
    }
  }
  double now() const { return now_; }
  std::size_t pending() const { return events_.size(); }

 private:
  struct Key {
    double due;
    std::uint64_t seq;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };
  std::map<Key, std::function<void()>> events_;
  double now_ = 0.0;
  std::uint64_t seq_ = 0;
};

}  // namespace bt
