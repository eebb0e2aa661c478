// The crowd of the web build: a dtCrowd in the browser's Recast module
// (web/nav.js), set up as the desktop's (NavCrowd.cpp) is.

#include "platform/nav/NavBridge.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavCrowdSlots.h"

namespace bt {

// Holds the crowd by its integer handle, 0 when none could be made; the mesh is borrowed, and
// maxRadius bounds the radius of each agent added.
struct NavCrowd::State {
  NavMesh::Impl* mesh = nullptr;
  int handle = 0;
  float maxRadius = 1.0f;
  NavCrowdSlots slots;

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
  s_->handle = bt_nav_crowd_new(s_->mesh->handle, settings.maxAgents, settings.maxAgentRadius);
  // Without a crowd the slots stay empty, and matches then refuses every handle.
  if (s_->handle) s_->slots.assign(settings.maxAgents);
}

NavCrowd::~NavCrowd() = default;

NavCrowdHandle NavCrowd::add(glm::vec3 position, const NavCrowdAgentSettings& settings) {
  if (!s_->handle) return {};
  glm::vec3 snapped{};
  // The crowd's own placement box is small (its radius); snap with the mesh's extents first.
  if (!bt_nav_nearest(s_->mesh->handle, &position.x, &s_->mesh->extents.x, &snapped.x)) return {};
  const NavCrowdAgentSettings a = clampedAgentSettings(settings, s_->maxRadius);
  // The bridge takes a bare array, so the order is the contract: radius, height, speed,
  // acceleration, separation weight.
  const float p[5] = {a.radius, a.height, a.speed, a.acceleration, a.separationWeight};
  const int index = bt_nav_crowd_add(s_->handle, &snapped.x, p);
  if (index < 0) return {};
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
  // The result has more than two cases: 0 also stops the agent, 1 is success, and another value
  // returns false but leaves the agent's movement alone.
  const int r = bt_nav_crowd_set_target(s_->handle, agent.index, &target.x);
  if (r == 0) stop(agent);
  return r == 1;
}

void NavCrowd::stop(NavCrowdHandle agent) {
  if (s_->live(agent)) bt_nav_crowd_stop(s_->handle, agent.index);
}

void NavCrowd::setSpeed(NavCrowdHandle agent, float metresPerSecond) {
  if (s_->live(agent)) bt_nav_crowd_set_speed(s_->handle, agent.index, metresPerSecond);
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

}  // namespace bt
