// The crowd of the web build: a dtCrowd in the browser's Recast module
// (web/nav.js), set up as the desktop's (NavCrowd.cpp) is.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/nav/NavBridge.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavCrowdSlots.h"

namespace bt {

struct NavCrowd::State {
  // What an agent was given, so a larger crowd can take it over.
  struct Agent {
    std::array<float, 5> params{};  // radius, height, speed, acceleration, separation
    std::optional<glm::vec3> target;  // on the mesh; none while it stands
  };
  NavMesh::Impl* mesh = nullptr;
  int handle = 0;
  int maxAgents = 0;
  float maxRadius = 1.0f;
  NavCrowdSlots slots;
  std::vector<Agent> agents;

  bool grow();

  ~State() { bt_nav_crowd_free(handle); }

  // The serial is compared here before the call into the browser's module, so that call gets no
  // index outside the slots.
  [[nodiscard]] bool live(NavCrowdHandle h) const {
    return handle && slots.matches(h) && bt_nav_crowd_active(handle, h.index) != 0;
  }
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : s_(std::make_unique<State>()) {
  s_->mesh = mesh.impl_.get();
  s_->maxRadius = settings.maxAgentRadius;
  s_->maxAgents = std::max(settings.maxAgents, 1);
  s_->handle = bt_nav_crowd_new(s_->mesh->handle, s_->maxAgents, settings.maxAgentRadius);
  if (s_->handle) {
    s_->slots.assign(s_->maxAgents);
    s_->agents.resize(static_cast<std::size_t>(s_->maxAgents));
  }
}

// Called only when every slot is taken: the agents go into the larger crowd in
// slot order, so each lands in the slot it had and its handle still names it.
bool NavCrowd::State::grow() {
  const int next = bt_nav_crowd_new(mesh->handle, maxAgents * 2, maxRadius);
  if (!next) return false;
  for (int i = 0; i < maxAgents; ++i) {
    float out[6];
    bt_nav_crowd_state(handle, i, out);
    const Agent& a = agents[static_cast<std::size_t>(i)];
    if (bt_nav_crowd_add(next, out, a.params.data()) != i) {
      bt_nav_crowd_free(next);
      return false;
    }
    if (a.target) {
      bt_nav_crowd_set_target(next, i, &a.target->x);
    } else {
      bt_nav_crowd_stop(next, i);
    }
  }
  bt_nav_crowd_free(handle);
  handle = next;
  maxAgents *= 2;
  slots.grow(maxAgents);
  agents.resize(static_cast<std::size_t>(maxAgents));
  return true;
}

NavCrowd::~NavCrowd() = default;

NavCrowdHandle NavCrowd::add(glm::vec3 position, const NavCrowdAgentSettings& settings) {
  if (!s_->handle) return {};
  glm::vec3 snapped{};
  // The crowd's own placement box is small (its radius); snap with the mesh's extents first.
  if (!bt_nav_nearest(s_->mesh->handle, &position.x, &s_->mesh->extents.x, &snapped.x)) return {};
  const NavCrowdAgentSettings a = clampedAgentSettings(settings, s_->maxRadius);
  const std::array<float, 5> p = {a.radius, a.height, a.speed, a.acceleration, a.separationWeight};
  int index = bt_nav_crowd_add(s_->handle, &snapped.x, p.data());
  if (index < 0 && s_->grow()) index = bt_nav_crowd_add(s_->handle, &snapped.x, p.data());
  if (index < 0) return {};
  s_->agents[static_cast<std::size_t>(index)] = {p, std::nullopt};
  return s_->slots.issue(index);
}

void NavCrowd::remove(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  bt_nav_crowd_remove(s_->handle, agent.index);
  s_->slots.release(agent.index);
}

bool NavCrowd::contains(NavCrowdHandle agent) const { return s_->live(agent); }

bool NavCrowd::setTarget(NavCrowdHandle agent, glm::vec3 target) {
  if (!s_->live(agent)) return false;
  glm::vec3 snapped{};
  if (!bt_nav_nearest(s_->mesh->handle, &target.x, &s_->mesh->extents.x, &snapped.x) &&
      !bt_nav_nearest(s_->mesh->handle, &target.x, &kWideTargetSearch.x, &snapped.x)) {
    return false;
  }
  if (bt_nav_crowd_set_target(s_->handle, agent.index, &snapped.x) != 1) return false;
  s_->agents[static_cast<std::size_t>(agent.index)].target = snapped;
  return true;
}

void NavCrowd::stop(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  bt_nav_crowd_stop(s_->handle, agent.index);
  s_->agents[static_cast<std::size_t>(agent.index)].target.reset();
}

void NavCrowd::setSpeed(NavCrowdHandle agent, float metresPerSecond) {
  if (!s_->live(agent)) return;
  bt_nav_crowd_set_speed(s_->handle, agent.index, metresPerSecond);
  s_->agents[static_cast<std::size_t>(agent.index)].params[2] = std::max(metresPerSecond, 0.0f);
}

void NavCrowd::update(float dt) {
  if (s_->handle && dt > 0.0f) bt_nav_crowd_update(s_->handle, dt);
}

std::optional<glm::vec3> NavCrowd::position(NavCrowdHandle agent) const {
  if (!s_->live(agent)) return std::nullopt;
  // One call fills six floats, the position in 0 to 2 and the velocity in 3 to 5, so the array
  // must hold all six even though half are used.
  float out[6];
  bt_nav_crowd_state(s_->handle, agent.index, out);
  return glm::vec3(out[0], out[1], out[2]);
}

glm::vec3 NavCrowd::velocity(NavCrowdHandle agent) const {
  if (!s_->live(agent)) return glm::vec3(0.0f);
  float out[6];
  bt_nav_crowd_state(s_->handle, agent.index, out);
  return glm::vec3(out[3], out[4], out[5]);
}

int NavCrowd::capacity() const { return s_->handle ? s_->maxAgents : 0; }

int NavCrowd::agentCount() const { return s_->slots.taken(); }

float NavCrowd::maxSpeed(NavCrowdHandle agent) const {
  return s_->live(agent) ? s_->agents[static_cast<std::size_t>(agent.index)].params[2] : 0.0f;
}

}  // namespace bt
