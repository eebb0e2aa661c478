/*
 * Runs a dtCrowd on a baked mesh and names its agents by handles that go stale on removal. The
 * constructor prepares the crowd, its filter and one avoidance set; add snaps a point, clamps the
 * settings and pairs Detour's agent index with a fresh serial. Calls that take a handle go through
 * live first, so a stale handle, or a crowd that could not be set up, does nothing or reads as
 * absent.
 */
#include "platform/nav/NavCrowd.h"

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

  // Both tests are needed: the serial refuses an old handle to a reused slot, and the active flag
  // refuses a slot whose agent is gone. getAgent can be used without a null check once this has
  // passed.
  [[nodiscard]] bool live(NavCrowdHandle h) const {
    if (!crowd || !slots.matches(h)) return false;
    const dtCrowdAgent* a = crowd->getAgent(h.index);
    return a && a->active;
  }
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : s_(std::make_unique<State>()) {
  s_->mesh = mesh.impl_.get();
  s_->maxRadius = settings.maxAgentRadius;
  s_->crowd = dtAllocCrowd();
  if (!s_->crowd || !s_->crowd->init(settings.maxAgents, settings.maxAgentRadius, s_->mesh->mesh)) {
    // A null crowd is how add, update and live know that set-up failed, and clearing the pointer
    // keeps ~State from freeing it a second time.
    dtFreeCrowd(s_->crowd);
    s_->crowd = nullptr;
    return;
  }
  *s_->crowd->getEditableFilter(0) = s_->mesh->filter;
  s_->slots.assign(settings.maxAgents);
  // One avoidance set, of medium quality: enough for a handful of animals.
  dtObstacleAvoidanceParams avoid = *s_->crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  s_->crowd->setObstacleAvoidanceParams(0, &avoid);
}

NavCrowd::~NavCrowd() = default;

NavCrowdHandle NavCrowd::add(glm::vec3 position, const NavCrowdAgentSettings& settings) {
  if (!s_->crowd) return {};
  glm::vec3 snapped;
  // The crowd's own placement box is small (its radius); snap with the mesh's extents first.
  if (!s_->mesh->snap(position, &snapped)) return {};
  const NavCrowdAgentSettings a = clampedAgentSettings(settings, s_->maxRadius);
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxSpeed = a.speed;
  p.maxAcceleration = a.acceleration;
  // The ranges grow with the body: a radius of 0.4 looks 4.8 m around for neighbours and walls,
  // and 12 m ahead for shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.separationWeight = a.separationWeight;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  const int index = s_->crowd->addAgent(ptr(snapped), &p);
  if (index < 0) return {};
  const dtCrowdAgent* agent = s_->crowd->getAgent(index);
  // Detour can hand out an index and still mark the agent invalid when it finds no polygon for it;
  // removing it gives the slot back.
  if (!agent || agent->state == DT_CROWDAGENT_STATE_INVALID) {
    s_->crowd->removeAgent(index);
    return {};
  }
  return s_->slots.issue(index);
}

void NavCrowd::remove(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  s_->crowd->removeAgent(agent.index);
  s_->slots.release(agent.index);
}

bool NavCrowd::contains(NavCrowdHandle agent) const { return s_->live(agent); }

bool NavCrowd::setTarget(NavCrowdHandle agent, glm::vec3 target) {
  if (!s_->live(agent)) return false;
  glm::vec3 snapped;
  const dtPolyRef ref = s_->mesh->snap(target, &snapped);
  if (!ref) {
    // Without this the agent would keep walking to its previous target.
    stop(agent);
    return false;
  }
  return s_->crowd->requestMoveTarget(agent.index, ref, ptr(snapped));
}

void NavCrowd::stop(NavCrowdHandle agent) {
  if (!s_->live(agent)) return;
  // A zero velocity request halts at once; resetting the target would coast to a stop.
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  s_->crowd->requestMoveVelocity(agent.index, zero);
}

void NavCrowd::setSpeed(NavCrowdHandle agent, float metresPerSecond) {
  if (!s_->live(agent)) return;
  // getAgent gives read-only access, so the change is made on a copy and the whole set is written
  // back.
  dtCrowdAgentParams p = s_->crowd->getAgent(agent.index)->params;
  if (p.maxSpeed == metresPerSecond) return;
  p.maxSpeed = std::max(metresPerSecond, 0.0f);
  s_->crowd->updateAgentParameters(agent.index, &p);
}

void NavCrowd::update(float dt) {
  if (s_->crowd && dt > 0.0f) s_->crowd->update(dt, nullptr);
}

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

}  // namespace bt
