// An agent of the web build: its path corridor lives in web/nav.js, next to
// the Detour queries that steer it, so a step is one call there; what the
// agent reports (flags, velocity, facing) is kept here, as on the desktop.

#include <algorithm>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavBridge.h"

namespace bt {

struct NavAgent::State {
  int handle = 0;
  NavAgentSettings settings;
  bool onMesh = false;
  bool moving = false;
  bool arrived = false;
  NavPathStatus status = NavPathStatus::None;
  glm::vec3 pos{0.0f};
  glm::vec3 end{0.0f};
  glm::vec3 vel{0.0f};
  glm::vec3 facing{0.0f, 0.0f, 1.0f};
  float remaining = 0.0f;

  ~State() { bt_nav_agent_free(handle); }
};

NavAgent::NavAgent(const NavMesh& mesh, const NavAgentSettings& settings) : s_(std::make_unique<State>()) {
  s_->handle = bt_nav_agent_new(mesh.impl_->handle);
  s_->settings = settings;
}

NavAgent::~NavAgent() = default;

bool NavAgent::enabled() const { return s_->settings.enabled; }
void NavAgent::setEnabled(bool enabled) {
  s_->settings.enabled = enabled;
  if (!enabled) s_->vel = glm::vec3(0.0f);
}
float NavAgent::speed() const { return s_->settings.speed; }
void NavAgent::setSpeed(float metresPerSecond) { s_->settings.speed = std::max(0.0f, metresPerSecond); }
float NavAgent::stoppingDistance() const { return s_->settings.stoppingDistance; }
void NavAgent::setStoppingDistance(float metres) { s_->settings.stoppingDistance = std::max(0.0f, metres); }

bool NavAgent::warp(glm::vec3 position) {
  glm::vec3 snapped{};
  if (!bt_nav_agent_warp(s_->handle, &position.x, &snapped.x)) return false;
  s_->onMesh = true;
  s_->pos = snapped;
  s_->moving = false;
  s_->arrived = false;
  s_->status = NavPathStatus::None;
  s_->remaining = 0.0f;
  s_->vel = glm::vec3(0.0f);
  s_->end = snapped;
  return true;
}

bool NavAgent::isOnMesh() const { return s_->onMesh; }

bool NavAgent::setDestination(glm::vec3 destination) {
  State& s = *s_;
  if (!s.onMesh) return false;
  float out[4] = {};
  const int found = bt_nav_agent_set_destination(s.handle, &destination.x, out);
  if (!found) {
    resetPath();
    return false;
  }
  s.end = glm::vec3(out[0], out[1], out[2]);
  s.status = found == 2 ? NavPathStatus::Partial : NavPathStatus::Complete;
  s.moving = true;
  s.arrived = false;
  s.remaining = out[3];
  return true;
}

void NavAgent::resetPath() {
  State& s = *s_;
  if (s.onMesh) bt_nav_agent_reset(s.handle);
  s.moving = false;
  s.arrived = false;
  s.status = NavPathStatus::None;
  s.remaining = 0.0f;
  s.vel = glm::vec3(0.0f);
  s.end = s.pos;
}

void NavAgent::update(float dt) {
  State& s = *s_;
  s.vel = glm::vec3(0.0f);
  if (!s.settings.enabled || !s.moving || !(dt > 0.0f)) return;
  const glm::vec3 from = s.pos;
  float out[4] = {};
  // Braking is instant: the final step is cut so the agent halts exactly at
  // the stopping distance instead of overshooting it.
  const bool stopped = bt_nav_agent_update(s.handle, s.settings.speed * dt, s.settings.stoppingDistance, out) != 0;
  s.pos = glm::vec3(out[0], out[1], out[2]);
  s.remaining = out[3];
  if (stopped) {
    s.moving = false;
    s.arrived = s.status == NavPathStatus::Complete;
  }
  const glm::vec3 moved = s.pos - from;
  s.vel = moved / dt;
  const glm::vec2 flat(moved.x, moved.z);
  if (glm::dot(flat, flat) > 1e-12f) {
    const glm::vec2 dir = glm::normalize(flat);
    s.facing = glm::vec3(dir.x, 0.0f, dir.y);
  }
}

glm::vec3 NavAgent::position() const { return s_->pos; }
glm::vec3 NavAgent::pathEnd() const { return s_->end; }
bool NavAgent::hasPath() const { return s_->moving; }
NavPathStatus NavAgent::pathStatus() const { return s_->status; }
bool NavAgent::arrived() const { return s_->arrived; }
float NavAgent::remainingDistance() const { return s_->remaining; }
glm::vec3 NavAgent::steeringTarget() const {
  if (!s_->moving) return s_->pos;
  glm::vec3 corner{};
  return bt_nav_agent_steering_target(s_->handle, &corner.x) ? corner : s_->pos;
}

glm::vec3 NavAgent::velocity() const { return s_->vel; }
glm::vec3 NavAgent::facing() const { return s_->facing; }

}  // namespace bt
