// An agent of the web build: its path corridor lives in web/nav.js, next to
// the Detour queries that steer it, so a step is one call there; what the
// agent reports (flags, velocity, facing) is kept here by NavAgentMotion, as
// on the desktop.

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavAgentMotion.h"
#include "platform/nav/NavBridge.h"

namespace bt {

struct NavAgent::State : NavAgentMotion {
  int handle = 0;

  ~State() { bt_nav_agent_free(handle); }
};

NavAgent::NavAgent(const NavMesh& mesh, const NavAgentSettings& settings) : s_(std::make_unique<State>()) {
  s_->handle = bt_nav_agent_new(mesh.impl_->handle);
  s_->settings = settings;
}

NavAgent::~NavAgent() = default;

NavAgentMotion& NavAgent::motion() { return *s_; }
const NavAgentMotion& NavAgent::motion() const { return *s_; }

bool NavAgent::warp(glm::vec3 position) {
  glm::vec3 snapped{};
  if (!bt_nav_agent_warp(s_->handle, &position.x, &snapped.x)) return false;
  s_->onMesh = true;
  s_->pos = snapped;
  s_->clearPath();
  return true;
}

bool NavAgent::setDestination(glm::vec3 destination) {
  State& s = *s_;
  if (!s.onMesh) return false;
  float out[4] = {};
  const int found = bt_nav_agent_set_destination(s.handle, &destination.x, out);
  if (!found) {
    resetPath();
    return false;
  }
  s.startPath(glm::vec3(out[0], out[1], out[2]), found == 2 ? NavPathStatus::Partial : NavPathStatus::Complete);
  s.remaining = out[3];
  return true;
}

void NavAgent::resetPath() {
  State& s = *s_;
  if (s.onMesh) bt_nav_agent_reset(s.handle);
  s.clearPath();
}

void NavAgent::update(float dt) {
  State& s = *s_;
  if (!s.beginStep(dt)) return;
  const glm::vec3 from = s.pos;
  float out[4] = {};
  // Braking is instant: the final step is cut so the agent halts exactly at
  // the stopping distance instead of overshooting it.
  const bool stopped = bt_nav_agent_update(s.handle, s.settings.speed * dt, s.settings.stoppingDistance, out) != 0;
  s.pos = glm::vec3(out[0], out[1], out[2]);
  s.remaining = out[3];
  s.endStep(from, dt, stopped);
}

glm::vec3 NavAgent::steeringTarget() const {
  if (!s_->moving) return s_->pos;
  glm::vec3 corner{};
  return bt_nav_agent_steering_target(s_->handle, &corner.x) ? corner : s_->pos;
}

}  // namespace bt
