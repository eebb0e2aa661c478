/*
 * Builds a navigation mesh from the scene's static colliders and walks agent components over it. A
 * scene load only marks a bake as pending; settle() runs it, and the path queries, crowd() and the
 * agent step call that before they touch the mesh. Each bake raises the generation, which tells an
 * agent in bindMesh() that its NavAgent belongs to an older mesh. Agent and transform stay in step
 * through the transform's version: one the agent did not write itself means the object was placed
 * from outside, and the agent starts again from there.
 */
#include "platform/world/Navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/nav/NavCache.h"
#include "platform/world/CharacterController.h"
#include "platform/world/NavMeshAgent.h"
#include "platform/world/Physics.h"

namespace bt {

// ---------------------------------------------------------------- service

Navigation::Navigation(World& world, NavigationSettings settings) : world_(&world), settings_(std::move(settings)) {
  world.setService<Navigation>(this);
  if (!settings_.cacheDir.empty()) navcache::removeStaleTemporaries(settings_.cacheDir);
  listener_ = world.onSceneLoaded([this](const std::string&) {
    if (settings_.bakeOnSceneLoad) bakePending_ = true;
  });
  system_ = world.addSystem(World::Phase::PostUpdate, [this] {
    // Comes before the crowd: it settles a pending bake, which drops the old crowd, so the test
    // below never steps a crowd of a replaced mesh.
    stepAgents(world_->deltaTime());
    if (crowd_) crowd_->update(world_->deltaTime());
  });
}

// The world is gone by now (services outlive it), so it is not touched here.
Navigation::~Navigation() {
  // An enrolled agent must let go of its NavAgent while mesh_ still exists, and a null nav_ keeps
  // its later onDisable or onDestroy from calling back into this service. Withdrawn agents have
  // left null slots.
  for (NavMeshAgent* a : agents_) {
    if (!a) continue;
    a->agent_.reset();
    a->nav_ = nullptr;
  }
}

NavGeometry Navigation::collectGeometry() const {
  NavGeometry geometry;
  auto* physics = world_->service<Physics>();
  if (!physics) return geometry;
  for (Collider* c : physics->colliders()) {
    if (c->isTrigger || !c->navigation) continue;
    // Characters and agents move, so a mesh baked around them would keep their shape where they
    // happened to stand.
    if (dynamic_cast<CharacterController*>(c)) continue;
    if (c->gameObject().getComponent<NavMeshAgent>()) continue;
    c->addNavGeometry(geometry);
  }
  return geometry;
}

namespace {
// Upward-facing area (either winding) that could be walked on. Scenes whose
// colliders offer less than one region of it (menus, a few crates) get no mesh
// without a failed bake in the log.
float walkableArea(const NavGeometry& g, float maxSlopeDegrees) {
  // For a unit normal, y is the cosine of its tilt from vertical. With a limit of 45 degrees minUp
  // is about 0.707, so a face tilted by 30 (0.866) counts and one tilted by 60 (0.5) does not.
  const float minUp = std::cos(glm::radians(maxSlopeDegrees));
  float area = 0.0f;
  for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
    const Vec3 a = g.vertices[g.indices[i]], b = g.vertices[g.indices[i + 1]], c = g.vertices[g.indices[i + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The cross product's length is twice the triangle's area: legs of 2 and 3 give 6, so 3 is
    // added. Testing len first keeps degenerate triangles out of the division.
    if (len > 0.0f && std::abs(n.y) / len >= minUp) area += 0.5f * len;
  }
  return area;
}
}  // namespace

bool Navigation::bake() {
  // Cleared before any early return, so a scene that yields no mesh is not baked again at every
  // query.
  bakePending_ = false;
  const NavGeometry geometry = collectGeometry();
  fromCache_ = false;
  // Agents keep a pointer to the mesh: let go of it before it goes.
  for (NavMeshAgent* a : world_->findObjectsOfType<NavMeshAgent>(true)) a->agent_.reset();
  // The crowd is built on *mesh_, so it has to go before the mesh does.
  crowd_.reset();
  mesh_.reset();
  // Raised even when no new mesh follows, since whatever was tied to the old one is stale either
  // way.
  ++generation_;
  if (geometry.empty() || walkableArea(geometry, settings_.mesh.maxSlopeDegrees) < settings_.mesh.minRegionArea) {
    log::info("navigation: no walkable static geometry in the scene, no mesh");
    return false;
  }
  const std::uint64_t key = NavMesh::cacheKey(geometry, settings_.mesh);
  std::filesystem::path file;
  if (!settings_.cacheDir.empty()) {
    char name[40];
    // Sixteen hex digits with leading zeros, so key 255 becomes nav-00000000000000ff.bin: 24
    // characters, well within the buffer.
    std::snprintf(name, sizeof name, "nav-%016llx.bin", static_cast<unsigned long long>(key));
    file = settings_.cacheDir / name;
    // An empty result leads straight to a bake. Bytes that load() turns down are warned about
    // first, and the write at the end then replaces them.
    const auto bytes = navcache::read(file);
    if (!bytes.empty()) {
      mesh_ = NavMesh::load(bytes, key, settings_.mesh.queryExtents);
      if (mesh_) {
        fromCache_ = true;
        return true;
      }
      log::warning("navigation: cached mesh " + file.string() + " is no mesh this game can use; baking afresh over it");
    }
  }
  mesh_ = NavMesh::bake(geometry, settings_.mesh);
  if (!mesh_) return false;
  if (!file.empty()) navcache::write(file, mesh_->serialize());
  return true;
}

std::vector<Vec3> Navigation::findPath(const Vec3& from, const Vec3& to) {
  settle();
  if (!mesh_) return {};
  return mesh_->findPath(from, to);
}

NavCrowd* Navigation::crowd() {
  settle();
  if (!crowd_ && mesh_) {
    // Room for every capsule of the scene (the walkers and a few more), so a
    // level's own crowd never has to grow; creatures that come later grow it.
    NavCrowdSettings s;
    // With 20 characters this asks for 28 places, unless the default is already larger.
    s.maxAgents = std::max(s.maxAgents, static_cast<int>(world_->findObjectsOfType<CharacterController>(true).size()) + 8);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, s);
  }
  return crowd_.get();
}

std::optional<Vec3> Navigation::nearestPoint(const Vec3& point) {
  settle();
  if (!mesh_) return std::nullopt;
  return mesh_->nearestPoint(point);
}

bool Navigation::isReachable(const Vec3& from, const Vec3& to) {
  settle();
  return mesh_ && mesh_->isReachable(from, to);
}

// A second enrolment changes nothing, so an agent is not stepped twice in a frame.
void Navigation::enroll(NavMeshAgent& a) {
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
}

// Blanks the slot instead of erasing it: a withdrawal during stepAgents() would otherwise shift
// the next agent into the current index and skip it.
void Navigation::withdraw(NavMeshAgent& a) {
  auto it = std::find(agents_.begin(), agents_.end(), &a);
  if (it != agents_.end()) *it = nullptr;
}

void Navigation::stepAgents(float dt) {
  settle();
  // The blanked slots are dropped here, before the walk by index begins.
  agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
  // By index: a step may not add agents, but the list is cheap to guard anyway.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    if (NavMeshAgent* a = agents_[i]) a->step(dt);
  }
}

// ---------------------------------------------------------------- agent

void NavMeshAgent::reflect(Reflector<NavMeshAgent>& r) {
  r.field("speed", &NavMeshAgent::speed)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("updateRotation", &NavMeshAgent::updateRotation)
      .field("baseOffset", &NavMeshAgent::baseOffset);
}

void NavMeshAgent::onEnable() {
  if (!nav_) nav_ = world().service<Navigation>();
  if (!nav_) {
    log::warning("object '" + gameObject().name() + "': navigation agent without a navigation service");
    return;
  }
  nav_->enroll(*this);
  // Wherever the object stands now is where the agent starts.
  writtenVersion_ = ~0u;
}

// The destination is kept, so an agent enabled again starts from where its object stands and plans
// to the same target.
void NavMeshAgent::onDisable() {
  if (nav_) nav_->withdraw(*this);
}

void NavMeshAgent::onDestroy() {
  if (nav_) nav_->withdraw(*this);
  agent_.reset();
}

// Runs at every step, so a change to the public fields takes effect without a setter. Needs a
// bound agent_.
void NavMeshAgent::applySettings() {
  agent_->setSpeed(speed);
  agent_->setStoppingDistance(stoppingDistance);
}

// True when agent_ stands on the current mesh. Asking for mesh() settles a pending bake, so this
// call may itself bake.
bool NavMeshAgent::bindMesh() {
  if (!nav_ || !nav_->mesh()) {
    agent_.reset();
    return false;
  }
  if (agent_ && meshGeneration_ == nav_->meshGeneration()) return true;
  NavAgentSettings s;
  s.speed = speed;
  s.stoppingDistance = stoppingDistance;
  agent_ = std::make_unique<NavAgent>(*nav_->mesh(), s);
  meshGeneration_ = nav_->meshGeneration();
  // A new NavAgent has not been placed yet; the mismatch makes the next step or SetDestination
  // warp it to the object.
  writtenVersion_ = ~0u;
  return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  // Stored before binding, so step() can plan it once a mesh exists.
  destination_ = target;
  if (!bindMesh()) return true;
  if (!agent_->isOnMesh() || transform().version() != writtenVersion_) {
    agent_->warp(transform().position() - Vec3(0, baseOffset, 0));
    // Claiming this version keeps the next step from warping and planning a second time.
    writtenVersion_ = transform().version();
  }
  return agent_->setDestination(target);
}

float NavMeshAgent::remainingDistance() const { return agent_ ? agent_->remainingDistance() : 0.0f; }
bool NavMeshAgent::hasPath() const { return agent_ && agent_->hasPath(); }
bool NavMeshAgent::arrived() const { return agent_ && agent_->arrived(); }
bool NavMeshAgent::isOnNavMesh() const { return agent_ && agent_->isOnMesh(); }
Vec3 NavMeshAgent::velocity() const { return agent_ ? agent_->velocity() : Vec3(0.0f); }
NavPathStatus NavMeshAgent::pathStatus() const { return agent_ ? agent_->pathStatus() : NavPathStatus::None; }

bool NavMeshAgent::Warp(const Vec3& position) {
  if (!bindMesh()) return false;
  if (!agent_->warp(position - Vec3(0, baseOffset, 0))) return false;
  // Takes the position the agent ended up at, not the one asked for. The version is read after
  // this write, or the next step would take it for an outside placement.
  transform().setPosition(agent_->position() + Vec3(0, baseOffset, 0));
  writtenVersion_ = transform().version();
  if (destination_) agent_->setDestination(*destination_);
  return true;
}

void NavMeshAgent::ResetPath() {
  // A destination left here would be planned again after the next warp or bake.
  destination_.reset();
  if (agent_) agent_->resetPath();
}

void NavMeshAgent::step(float dt) {
  if (!bindMesh()) return;
  applySettings();
  if (transform().version() != writtenVersion_) {
    // Placed by its transform (or new): start from there, keep the destination.
    if (!agent_->warp(transform().position() - Vec3(0, baseOffset, 0))) {
      // Remembering the failed placement stops step() from trying the same warp every frame; it
      // tries again when the transform changes or a new mesh is bound.
      writtenVersion_ = transform().version();
      return;
    }
    if (destination_) agent_->setDestination(*destination_);
  }
  const Vec3 before = agent_->position();
  agent_->update(dt);
  Vec3 p = agent_->position();
  // Compared before the ground correction below, so a change of height alone does not count as
  // travel.
  const bool moved = p != before;
  if (auto* physics = world().service<Physics>()) {
    // The mesh is within a cell or so of the real ground; put the object on it.
    const Collider* own = gameObject().getComponent<Collider>();
    RaycastHit hit;
    // Covers half a unit above and below the mesh point: for p.y = 2 the ray runs from 2.5 to 1.5.
    // Without a hit the mesh height stays.
    if (physics->Raycast(p + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), hit, 1.0f, own)) p.y = hit.point.y;
  }
  // An idle agent leaves its transform alone. The version test lets a freshly placed one settle on
  // the ground even if it did not move.
  if (moved || transform().version() != writtenVersion_) {
    transform().setPosition(p + Vec3(0, baseOffset, 0));
    if (updateRotation && moved) {
      const Vec3 f = agent_->facing();
      transform().setRotation(lookRotation(Vec3(f.x, 0.0f, f.z)));
    }
  }
  // Read after the last write, so the agent's own movement is not mistaken for a placement.
  writtenVersion_ = transform().version();
}

}  // namespace bt
