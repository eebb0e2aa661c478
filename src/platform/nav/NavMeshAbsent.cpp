// The navigation of a build without Detour (the web build, until its mesh comes
// from the browser's Recast module): no mesh is ever baked, so creatures that
// walk by the mesh stand where they are placed, and everything else plays.
// Agents and crowds need a mesh to be made, so their members are never reached.

#include <glm/geometric.hpp>

#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace bt {

// Holds only the stats, because stats() returns a reference and needs an object to refer to; the
// other members answer with constants.
struct NavMesh::Impl {
  NavMeshStats stats;
};

std::unique_ptr<NavMesh> NavMesh::bake(const NavGeometry&, const NavMeshSettings&) {
  static bool told = false;
  // The static flag outlives the call, so later scene loads don't repeat the warning.
  if (!told) log::warning("navigation: this build bakes no navigation mesh");
  told = true;
  // Null is also what a failed bake returns, so a caller that handles that case needs no separate
  // path for this build.
  return nullptr;
}

// The same key for any geometry and settings. It can't bring in a wrong mesh, since load() ignores
// both bytes and key and returns null.
std::uint64_t NavMesh::cacheKey(const NavGeometry&, const NavMeshSettings&) { return 0; }
std::vector<std::uint8_t> NavMesh::serialize() const { return {}; }
std::unique_ptr<NavMesh> NavMesh::load(std::span<const std::uint8_t>, std::uint64_t, glm::vec3) { return nullptr; }
NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here rather than in the header, because unique_ptr can only delete Impl where the type
// is complete.
NavMesh::~NavMesh() = default;
std::vector<glm::vec3> NavMesh::findPath(glm::vec3, glm::vec3) const { return {}; }
std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3) const { return std::nullopt; }
std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3, glm::vec3) const { return std::nullopt; }
bool NavMesh::isReachable(glm::vec3, glm::vec3) const { return false; }
std::optional<float> NavMesh::pathLength(glm::vec3, glm::vec3) const { return std::nullopt; }
std::vector<glm::vec3> NavMesh::debugTriangles() const { return {}; }
const NavMeshStats& NavMesh::stats() const { return impl_->stats; }
std::uint64_t NavMesh::key() const { return 0; }
// The default extents, not the ones given to bake() or load(), which are dropped.
glm::vec3 NavMesh::queryExtents() const { return NavMeshSettings{}.queryExtents; }

float polylineLength(std::span<const glm::vec3> points) {
  float sum = 0.0f;
  // Starting at 1 skips the loop for zero or one point, with no size() - 1 to wrap around on an
  // empty span. Points (0,0,0), (3,0,0), (3,0,4) add 3 + 4 = 7.
  for (std::size_t i = 1; i < points.size(); ++i) sum += glm::distance(points[i - 1], points[i]);
  return sum;
}

// The setters change the settings and the getters read them back, but position stays at the
// origin: neither warp() nor update() writes it.
struct NavAgent::State {
  NavAgentSettings settings;
  glm::vec3 position{0.0f};
};

// The mesh is not kept; only the settings are copied.
NavAgent::NavAgent(const NavMesh&, const NavAgentSettings& settings) : s_(std::make_unique<State>()) {
  s_->settings = settings;
}
NavAgent::~NavAgent() = default;
bool NavAgent::enabled() const { return s_->settings.enabled; }
void NavAgent::setEnabled(bool enabled) { s_->settings.enabled = enabled; }
float NavAgent::speed() const { return s_->settings.speed; }
void NavAgent::setSpeed(float metresPerSecond) { s_->settings.speed = metresPerSecond; }
float NavAgent::stoppingDistance() const { return s_->settings.stoppingDistance; }
void NavAgent::setStoppingDistance(float metres) { s_->settings.stoppingDistance = metres; }
bool NavAgent::warp(glm::vec3) { return false; }
bool NavAgent::isOnMesh() const { return false; }
bool NavAgent::setDestination(glm::vec3) { return false; }
void NavAgent::resetPath() {}
void NavAgent::update(float) {}
glm::vec3 NavAgent::position() const { return s_->position; }
// The agent's own position, as in steeringTarget(), so the offset from the agent is a zero vector;
// don't normalize it.
glm::vec3 NavAgent::pathEnd() const { return s_->position; }
bool NavAgent::hasPath() const { return false; }
NavPathStatus NavAgent::pathStatus() const { return NavPathStatus::None; }
bool NavAgent::arrived() const { return false; }
// Zero here doesn't mean the agent got there: arrived() and hasPath() both stay false.
float NavAgent::remainingDistance() const { return 0.0f; }
glm::vec3 NavAgent::steeringTarget() const { return s_->position; }
glm::vec3 NavAgent::velocity() const { return glm::vec3(0.0f); }
// A unit vector along +Z, so a heading can still be built from it while velocity() is zero.
glm::vec3 NavAgent::facing() const { return {0.0f, 0.0f, 1.0f}; }

struct NavCrowd::State {};

NavCrowd::NavCrowd(const NavMesh&, const NavCrowdSettings&) : s_(std::make_unique<State>()) {}
NavCrowd::~NavCrowd() = default;
// Adds nothing and returns a default handle, for which contains() is false and position() is
// empty.
NavCrowdHandle NavCrowd::add(glm::vec3, const NavCrowdAgentSettings&) { return {}; }
void NavCrowd::remove(NavCrowdHandle) {}
bool NavCrowd::contains(NavCrowdHandle) const { return false; }
bool NavCrowd::setTarget(NavCrowdHandle, glm::vec3) { return false; }
void NavCrowd::stop(NavCrowdHandle) {}
void NavCrowd::setSpeed(NavCrowdHandle, float) {}
void NavCrowd::update(float) {}
std::optional<glm::vec3> NavCrowd::position(NavCrowdHandle) const { return std::nullopt; }
glm::vec3 NavCrowd::velocity(NavCrowdHandle) const { return glm::vec3(0.0f); }

}  // namespace bt
