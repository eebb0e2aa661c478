/*
 * Keeps the state an agent reports, apart from the path search. A step is bracketed: beginStep()
 * says whether to move, the caller changes `pos`, and endStep() derives velocity and facing from
 * the difference. Stopping leaves the status and remaining distance in place until the path is
 * cleared or replaced.
 */
#include "platform/nav/NavAgentMotion.h"

#include <algorithm>

namespace bt {

void NavAgentMotion::clearPath() {
  moving = false;
  arrived = false;
  status = NavPathStatus::None;
  remaining = 0.0f;
  vel = glm::vec3(0.0f);
  end = pos;
}

void NavAgentMotion::startPath(glm::vec3 pathEnd, NavPathStatus pathStatus) {
  end = pathEnd;
  status = pathStatus;
  moving = true;
  arrived = false;
}

bool NavAgentMotion::beginStep(float dt) {
  // Reset before the test, so a disabled or idle agent reports no velocity.
  vel = glm::vec3(0.0f);
  return settings.enabled && moving && dt > 0.0f;
}

void NavAgentMotion::endStep(glm::vec3 from, float dt, bool stopped) {
  if (stopped) {
    moving = false;
    // The end of a partial path stops the agent too, but doesn't count as arrival.
    arrived = status == NavPathStatus::Complete;
  }
  const glm::vec3 moved = pos - from;
  // Needs dt > 0, which beginStep() has checked.
  vel = moved / dt;
  const glm::vec2 flat(moved.x, moved.z);
  // Purely vertical or tiny moves keep the old facing; normalizing a zero vector would give NaN.
  if (glm::dot(flat, flat) > 1e-12f) {
    const glm::vec2 dir = glm::normalize(flat);
    facing = glm::vec3(dir.x, 0.0f, dir.y);
  }
}

// The accessors of either back end's agent.

bool NavAgent::enabled() const { return motion().settings.enabled; }
void NavAgent::setEnabled(bool enabled) {
  motion().settings.enabled = enabled;
  // Makes velocity() read zero at once, without waiting for the next update.
  if (!enabled) motion().vel = glm::vec3(0.0f);
}
float NavAgent::speed() const { return motion().settings.speed; }
void NavAgent::setSpeed(float metresPerSecond) { motion().settings.speed = std::max(0.0f, metresPerSecond); }
float NavAgent::stoppingDistance() const { return motion().settings.stoppingDistance; }
void NavAgent::setStoppingDistance(float metres) { motion().settings.stoppingDistance = std::max(0.0f, metres); }
bool NavAgent::isOnMesh() const { return motion().onMesh; }

glm::vec3 NavAgent::position() const { return motion().pos; }
glm::vec3 NavAgent::pathEnd() const { return motion().end; }
bool NavAgent::hasPath() const { return motion().moving; }
NavPathStatus NavAgent::pathStatus() const { return motion().status; }
bool NavAgent::arrived() const { return motion().arrived; }
float NavAgent::remainingDistance() const { return motion().remaining; }
glm::vec3 NavAgent::velocity() const { return motion().vel; }
glm::vec3 NavAgent::facing() const { return motion().facing; }

}  // namespace bt
