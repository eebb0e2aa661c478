/*
 * Runs a Detour crowd behind handles that can go stale without harm. Detour owns the agents in
 * numbered slots, while NavCrowdSlots holds a serial for each slot; a call on an agent first
 * checks both through live(), then uses the slot index. add() snaps the point to the mesh, takes a
 * slot and, when none is free, has grow() move the agents into a crowd twice the size. If the
 * crowd can't be created, the object stays usable but empty: add() returns unset handles and the
 * queries report absence.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>

#include "platform/nav/NavCrowdSlots.h"
#include "platform/nav/NavMeshImpl.h"

namespace bt {

struct NavCrowd::State {
  NavMesh::Impl* mesh = nullptr;
  dtCrowd* crowd = nullptr;
  float maxRadius = 1.0f;
  NavCrowdSlots slots;

  ~State() { dtFreeCrowd(crowd); }
  bool grow();

  // True only when the crowd exists, the serial matches and Detour has the slot active, so callers
  // may use getAgent() afterwards without a null check.
  [[nodiscard]] bool live(NavCrowdHandle h) const {
    if (!crowd || !slots.matches(h)) return false;
    const dtCrowdAgent* a = crowd->getAgent(h.index);
    return a && a->active;
  }
};

namespace {
// Returns a crowd the caller must free, or null. The constructor and grow() both build through
// here, so a grown crowd has the same filter and avoidance set.
dtCrowd* makeCrowd(int maxAgents, float maxRadius, const NavMesh::Impl& mesh) {
  dtCrowd* crowd = dtAllocCrowd();
  if (!crowd || !crowd->init(maxAgents, maxRadius, mesh.mesh)) {
    dtFreeCrowd(crowd);
    return nullptr;
  }
  *crowd->getEditableFilter(0) = mesh.filter;
  // One avoidance set, of medium quality: enough for a handful of animals.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  // The other avoidance fields keep the defaults copied from set 0, the set add() selects for its
  // agents.
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(0, &avoid);
  return crowd;
}
}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : s_(std::make_unique<State>()) {
  s_->mesh = mesh.impl_.get();
  s_->maxRadius = settings.maxAgentRadius;
  s_->crowd = makeCrowd(std::max(settings.maxAgents, 1), settings.maxAgentRadius, *s_->mesh);
  if (s_->crowd) s_->slots.assign(s_->crowd->getAgentCount());
}

// Called only when every slot is taken: the agents go into the larger crowd in
// slot order, so each lands in the slot it had and its handle still names it.
bool NavCrowd::State::grow() {
  // Builds the larger crowd beside the old one, 64 slots becoming 128, and swaps only once every
  // agent is across. A failure frees the new crowd and leaves the old one and its handles
  // untouched.
  const int before = crowd->getAgentCount();
  dtCrowd* next = makeCrowd(before * 2, maxRadius, *mesh);
  if (!next) return false;
  for (int i = 0; i < before; ++i) {
    const dtCrowdAgent* a = crowd->getAgent(i);
    const int index = next->addAgent(a->npos, &a->params);
    // A different index would make an issued handle name another agent, so the move is given up.
    dtCrowdAgent* b = index == i ? next->getEditableAgent(index) : nullptr;
    if (!b) {
      dtFreeCrowd(next);
      return false;
    }
    // addAgent() starts an agent at rest; copying the velocities keeps it from stopping short when
    // the crowd grows.
    dtVcopy(b->vel, a->vel);
    dtVcopy(b->dvel, a->dvel);
    dtVcopy(b->nvel, a->nvel);
    if (!a->active) {
      next->removeAgent(index);
    } else if (a->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      // Detour keeps a requested velocity in targetPos, so a stopped agent carries its zero
      // velocity over and stays stopped.
      next->requestMoveVelocity(index, a->targetPos);
    } else if (a->targetState != DT_CROWDAGENT_TARGET_NONE && a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
               a->targetRef) {
      // Only the target is handed over; the new crowd plans the path again.
      next->requestMoveTarget(index, a->targetRef, a->targetPos);
    }
  }
  // Freed last, because the agents read above live in the old crowd.
  dtFreeCrowd(crowd);
  crowd = next;
  slots.grow(crowd->getAgentCount());
  return true;
}

NavCrowd::~NavCrowd() = default;

NavCrowdHandle NavCrowd::add(glm::vec3 position, const NavCrowdAgentSettings& settings) {
  if (!s_->crowd) return {};
  glm::vec3 snapped;
  // The crowd's own placement box is small (its radius); snap with the mesh's extents first.
  if (!s_->mesh->snap(position, &snapped)) return {};
  // With a maxRadius of 1.0, a requested radius of 1.5 becomes 1.0.
  const NavCrowdAgentSettings a = clampedAgentSettings(settings, s_->maxRadius);
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxSpeed = a.speed;
  p.maxAcceleration = a.acceleration;
  // Both ranges scale with the radius: 0.4 gives 4.8 m for neighbours and 12 m for path
  // optimization.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = a.separationWeight;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  int index = s_->crowd->addAgent(ptr(snapped), &p);
  if (index < 0 && s_->grow()) index = s_->crowd->addAgent(ptr(snapped), &p);
  if (index < 0) return {};
  const dtCrowdAgent* agent = s_->crowd->getAgent(index);
  // addAgent() can return a slot even when it found no polygon to stand on; the slot is given back
  // before any handle is issued.
  if (!agent || agent->state == DT_CROWDAGENT_STATE_INVALID) {
    s_->crowd->removeAgent(index);
    return {};
  }
  return s_->slots.issue(index);
}

void NavCrowd::remove(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  s_->crowd->removeAgent(agent.index);
  // Clearing the serial makes the handle stale at once, so removing the same agent twice does
  // nothing.
  s_->slots.release(agent.index);
}

bool NavCrowd::contains(NavCrowdHandle agent) const { return s_->live(agent); }

bool NavCrowd::setTarget(NavCrowdHandle agent, glm::vec3 target) {
  if (!s_->live(agent)) return false;
  glm::vec3 snapped;
  dtPolyRef ref = s_->mesh->snap(target, &snapped);
  // The wide box is tried only after the mesh's own extents find nothing, so a close match wins.
  if (!ref) ref = s_->mesh->snap(target, kWideTargetSearch, &snapped);
  return ref && s_->crowd->requestMoveTarget(agent.index, ref, ptr(snapped));
}

void NavCrowd::stop(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  // A zero velocity request halts at once; resetting the target would coast to a stop.
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  s_->crowd->requestMoveVelocity(agent.index, zero);
}

void NavCrowd::setSpeed(NavCrowdHandle agent, float metresPerSecond) {
  if (!s_->live(agent)) return;
  // updateAgentParameters() replaces the whole set, so the change is made on a copy that keeps the
  // radius and the rest.
  dtCrowdAgentParams p = s_->crowd->getAgent(agent.index)->params;
  if (p.maxSpeed == metresPerSecond) return;
  p.maxSpeed = std::max(metresPerSecond, 0.0f);
  s_->crowd->updateAgentParameters(agent.index, &p);
}

void NavCrowd::update(float dt) {
  if (s_->crowd && dt > 0.0f) s_->crowd->update(dt, nullptr);
}

// An absent agent gives nullopt here, but plain zero from velocity() and maxSpeed(), where it
// looks like one standing still.
std::optional<glm::vec3> NavCrowd::position(NavCrowdHandle agent) const {
  if (!s_->live(agent)) return std::nullopt;
  const float* p = s_->crowd->getAgent(agent.index)->npos;
  return glm::vec3(p[0], p[1], p[2]);
}

glm::vec3 NavCrowd::velocity(NavCrowdHandle agent) const {
  if (!s_->live(agent)) return glm::vec3(0.0f);
  const float* v = s_->crowd->getAgent(agent.index)->vel;
  return glm::vec3(v[0], v[1], v[2]);
}

int NavCrowd::capacity() const { return s_->crowd ? s_->crowd->getAgentCount() : 0; }

int NavCrowd::agentCount() const { return s_->slots.taken(); }

float NavCrowd::maxSpeed(NavCrowdHandle agent) const {
  return s_->live(agent) ? s_->crowd->getAgent(agent.index)->params.maxSpeed : 0.0f;
}

}  // namespace bt
