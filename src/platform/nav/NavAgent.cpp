/*
 * Walks an agent over a Detour nav mesh. setDestination() snaps the target, searches for a polygon
 * path and loads it into a corridor; update() then decides how far to go and moves the corridor
 * from corner to corner. The corridor and `pos` describe the same spot, so code that changes one
 * must change the other. A successful warp() has to come first, because the corridor's first
 * polygon is where the search starts.
 */
#include "platform/nav/NavAgent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cassert>
#include <vector>

#include "platform/nav/NavAgentMotion.h"
#include "platform/nav/NavMeshImpl.h"

namespace bt {
namespace {
constexpr int kMaxDistanceCorners = 128;
constexpr int kMaxStepCorners = 4;
// Corners passed within one step; beyond this a huge dt just loses distance.
constexpr int kMaxCornersPerStep = 16;
}  // namespace

struct NavAgent::State : NavAgentMotion {
  NavMesh::Impl* mesh = nullptr;
  dtPathCorridor corridor;

  // Sums the straight legs from the agent through the corners that the corridor reports.
  float distanceLeft() {
    glm::vec3 corners[kMaxDistanceCorners];
    unsigned char flags[kMaxDistanceCorners];
    dtPolyRef refs[kMaxDistanceCorners];
    const int n = corridor.findCorners(&corners[0].x, flags, refs, kMaxDistanceCorners, mesh->query,
                                       &mesh->filter);
    float sum = 0.0f;
    glm::vec3 from = pos;
    for (int i = 0; i < n; ++i) {
      sum += glm::distance(from, corners[i]);
      from = corners[i];
    }
    // The corner buffer is full and the end is not in it, so the rest is estimated as a straight
    // line, which can only be too short.
    if (n == kMaxDistanceCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
      sum += glm::distance(from, end);
    }
    return sum;
  }

  // Spends `length` leg by leg: with 5 to go and the first corner 3 away, one pass reaches the
  // corner and leaves 2 for the next leg.
  void advance(float length) {
    for (int i = 0; i < kMaxCornersPerStep && length > 1e-5f; ++i) {
      glm::vec3 corners[kMaxStepCorners];
      unsigned char flags[kMaxStepCorners];
      dtPolyRef refs[kMaxStepCorners];
      const int n =
          corridor.findCorners(&corners[0].x, flags, refs, kMaxStepCorners, mesh->query, &mesh->filter);
      if (n == 0) break;
      const float d = glm::distance(pos, corners[0]);
      glm::vec3 goal = corners[0];
      if (d > length) {
        goal = pos + (corners[0] - pos) * (length / d);
        length = 0.0f;
      } else {
        length -= d;
      }
      // The corridor keeps the move on the mesh and may stop short of the goal, so the position is
      // read back from it instead of taken from `goal`.
      if (!corridor.movePosition(ptr(goal), mesh->query, &mesh->filter)) break;
      pos = glm::vec3(corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]);
    }
  }
};

NavAgent::NavAgent(const NavMesh& mesh, const NavAgentSettings& settings)
    : s_(std::make_unique<State>()) {
  s_->mesh = mesh.impl_.get();
  s_->settings = settings;
  const bool ok = s_->corridor.init(NavMesh::Impl::kMaxPathPolys);
  assert(ok);
  (void)ok;
}

NavAgent::~NavAgent() = default;

NavAgentMotion& NavAgent::motion() { return *s_; }
const NavAgentMotion& NavAgent::motion() const { return *s_; }

bool NavAgent::warp(glm::vec3 position) {
  glm::vec3 snapped{};
  const dtPolyRef ref = s_->mesh->snap(position, &snapped);
  if (!ref) return false;
  s_->onMesh = true;
  s_->pos = snapped;
  s_->corridor.reset(ref, ptr(snapped));
  s_->clearPath();
  return true;
}

bool NavAgent::setDestination(glm::vec3 destination) {
  State& s = *s_;
  if (!s.onMesh) return false;
  glm::vec3 end{};
  const dtPolyRef endRef = s.mesh->snap(destination, &end);
  if (!endRef) {
    // A failed request also drops the old path, so the agent does not carry on to its former
    // destination.
    resetPath();
    return false;
  }
  std::vector<dtPolyRef> polys(NavMesh::Impl::kMaxPathPolys);
  int n = 0;
  const dtStatus st = s.mesh->query->findPath(s.corridor.getFirstPoly(), endRef, ptr(s.pos), ptr(end),
                                              &s.mesh->filter, polys.data(), &n,
                                              NavMesh::Impl::kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) {
    resetPath();
    return false;
  }
  // When the target can't be reached, Detour still returns a path to the closest polygon it found,
  // so a last polygon other than endRef marks a partial path.
  const bool partial = polys[static_cast<std::size_t>(n - 1)] != endRef;
  if (partial) {
    glm::vec3 closest = end;
    // Moves the end onto the last polygon of the path, because the snapped target lies on one the
    // corridor doesn't contain.
    s.mesh->query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], ptr(end), ptr(closest),
                                      nullptr);
    end = closest;
  }
  s.corridor.setCorridor(ptr(end), polys.data(), n);
  s.startPath(end, partial ? NavPathStatus::Partial : NavPathStatus::Complete);
  s.remaining = s.distanceLeft();
  return true;
}

void NavAgent::resetPath() {
  State& s = *s_;
  // Shrinks the corridor to the polygon under the agent, which leaves the next search a valid
  // start.
  if (s.onMesh) s.corridor.reset(s.corridor.getFirstPoly(), ptr(s.pos));
  s.clearPath();
}

void NavAgent::update(float dt) {
  State& s = *s_;
  if (!s.beginStep(dt)) return;
  const glm::vec3 from = s.pos;
  const float stop = s.settings.stoppingDistance;
  float step = s.settings.speed * dt;
  bool last = false;
  s.remaining = s.distanceLeft();
  // Braking is instant: the final step is cut so the agent halts exactly at
  // the stopping distance instead of overshooting it.
  if (s.remaining - step <= stop) {
    // With 1.0 left, a stopping distance of 0.8 and a step of 0.5, the step becomes 0.2. An agent
    // already inside the distance moves 0 and still finishes its path below.
    step = std::max(0.0f, s.remaining - stop);
    last = true;
  }
  s.advance(step);
  s.remaining = s.distanceLeft();
  // `last` is tested too, so rounding in the measured distance can't keep a finished agent moving.
  s.endStep(from, dt, last || s.remaining <= stop);
}

glm::vec3 NavAgent::steeringTarget() const {
  if (!s_->moving) return s_->pos;
  glm::vec3 corners[kMaxStepCorners];
  unsigned char flags[kMaxStepCorners];
  dtPolyRef refs[kMaxStepCorners];
  const int n = s_->corridor.findCorners(&corners[0].x, flags, refs, kMaxStepCorners, s_->mesh->query,
                                         &s_->mesh->filter);
  return n > 0 ? corners[0] : s_->pos;
}

}  // namespace bt
