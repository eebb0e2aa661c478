#pragma once
// Internal to bt_nav: what both crowd back ends keep alike. A serial per
// agent slot, so a handle to a removed agent (or to an earlier agent of a
// reused slot) reads as absent; and an agent's settings held to what the
// crowd takes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/nav/NavCrowd.h"

namespace bt {

class NavCrowdSlots {
 public:
  void assign(int maxAgents) { serials_.assign(static_cast<std::size_t>(maxAgents), 0); }
  // More slots; the handles issued so far stay good.
  void grow(int maxAgents) { serials_.resize(static_cast<std::size_t>(maxAgents), 0); }
  // Whether the handle names the agent its slot was last given to; the back
  // end still checks that the slot's agent is active.
  [[nodiscard]] bool matches(NavCrowdHandle h) const {
    return h.index >= 0 && h.index < static_cast<int>(serials_.size()) &&
           serials_[static_cast<std::size_t>(h.index)] == h.serial;
  }
  [[nodiscard]] NavCrowdHandle issue(int index) {
    const std::uint32_t serial = nextSerial_++;
    serials_[static_cast<std::size_t>(index)] = serial;
    return {index, serial};
  }
  void release(int index) { serials_[static_cast<std::size_t>(index)] = 0; }
  [[nodiscard]] int taken() const {
    return static_cast<int>(std::count_if(serials_.begin(), serials_.end(), [](std::uint32_t s) { return s != 0; }));
  }

 private:
  std::vector<std::uint32_t> serials_;
  std::uint32_t nextSerial_ = 1;
};

inline NavCrowdAgentSettings clampedAgentSettings(const NavCrowdAgentSettings& s, float maxRadius) {
  NavCrowdAgentSettings out = s;
  out.radius = std::clamp(s.radius, 0.05f, maxRadius);
  out.height = std::max(s.height, 0.1f);
  out.speed = std::max(s.speed, 0.0f);
  out.acceleration = std::max(s.acceleration, 0.0f);
  return out;
}

}  // namespace bt
