#include "creatures/Steering.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "creatures/EnemyMove.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Navigation.h"

namespace bt::creatures {
namespace {
// A walker that could not be placed on the mesh (still falling onto it) tries again this often.
constexpr double kRetrySeconds = 0.5;

Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void faceFlat(Transform& t, const Vec3& direction) {
  const Vec3 d = flat(direction);
  if (glm::length(d) < 1e-5f) return;
  t.setRotation(glm::angleAxis(std::atan2(d.x, d.z), Vec3(0.0f, 1.0f, 0.0f)));
}

Quat yawOnly(const Quat& rotation) {
  const Vec3 f = flat(rotation * Vec3(0.0f, 0.0f, 1.0f));
  if (glm::length(f) < 1e-5f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(std::atan2(f.x, f.z), Vec3(0.0f, 1.0f, 0.0f));
}

Vec3 ringPoint(const Vec3& centre, const Vec3& from, float radius) {
  Vec3 out = flat(from - centre);
  const float len = glm::length(out);
  out = len > 1e-4f ? out / len : Vec3(0.0f, 0.0f, 1.0f);
  return centre + out * radius;
}

bool Pace::due(const Component& owner, const Transform* prey) {
  const World& world = owner.world();
  summed_ += world.deltaTime();
  if (frame_ < 0) {
    // Spread the far ones' steps over the frames rather than all in one.
    frame_ = static_cast<int>(std::hash<std::string>{}(owner.gameObject().name()) % kFarStride);
  }
  bool far = false;
  const Vec3 here = owner.transform().position();
  for (GameObject* p : world.objectsWithTag("Player")) {
    if (!p->activeInHierarchy()) continue;
    far = glm::length(p->transform().position() - here) > kFarFromPlayer;
    break;
  }
  if (far && prey) far = glm::length(prey->position() - here) > kFarFromPlayer;
  if (far && ++frame_ % kFarStride != 0) return false;
  step_ = summed_;
  summed_ = 0.0f;
  return true;
}

NavCrowd* Steering::join(Component& owner) {
  World& world = owner.world();
  Navigation* nav = world.service<Navigation>();
  NavCrowd* crowd = nav ? nav->crowd() : nullptr;
  if (!crowd) {
    release();
    return nullptr;
  }
  const std::uint64_t generation = nav->crowdGeneration();
  if (nav != nav_ || generation != generation_ || crowd != crowd_) {
    // A new bake: the old agent went with the old crowd.
    nav_ = nav;
    crowd_ = crowd;
    generation_ = generation;
    agent_ = {};
  }
  const Vec3 here = owner.transform().position();
  if (agent_.isSet() && crowd->contains(agent_)) {
    const std::optional<Vec3> at = crowd->position(agent_);
    if (at && glm::length(flat(*at - here)) <= kCrowdResync) return crowd;
    crowd->remove(agent_);
    agent_ = {};
  }
  if (world.time().time < retryAt_) return nullptr;
  NavCrowdAgentSettings s;
  if (const auto* capsule = owner.gameObject().getComponent<CharacterController>()) {
    s.radius = capsule->radius;
    s.height = std::max(capsule->height, 2.0f * capsule->radius);
  }
  agent_ = crowd->add(here, s);
  if (!agent_.isSet()) {
    retryAt_ = world.time().time + kRetrySeconds;
    // On the mesh and still not taken in: the crowd is out of room for good.
    if (!refused_ && nav->nearestPoint(here)) {
      refused_ = true;
      warnOnce(owner, "the navigation crowd has no room for it; it walks straight through its capsule");
    }
    return nullptr;
  }
  refused_ = false;
  return crowd;
}

Vec3 Steering::follow(Component& owner) {
  // The crowd stepped after last frame's updates: take up where it put the
  // agent, across the ground (height is the capsule's and gravity's).
  const std::optional<Vec3> at = crowd_->position(agent_);
  if (!at) return Vec3(0.0f);
  return through(owner, flat(*at - owner.transform().position()));
}

Vec3 Steering::walk(Component& owner, const Vec3& target, float speed) {
  NavCrowd* crowd = join(owner);
  if (!crowd) {
    crowd_ = nullptr;
    return offCrowd(owner, target, speed);
  }
  const Vec3 moved = follow(owner);
  crowd->setSpeed(agent_, speed);
  // A target off the mesh becomes the nearest mesh the crowd finds for it, or it keeps its last one.
  crowd->setTarget(agent_, target);
  return moved;
}

Vec3 Steering::offCrowd(Component& owner, const Vec3& target, float speed) {
  auto* capsule = owner.gameObject().getComponent<CharacterController>();
  if (!capsule || !capsule->isLive()) {
    warnOnce(owner, "has no capsule controller to walk through; it stands");
    return Vec3(0.0f);
  }
  Navigation* nav = owner.world().service<Navigation>();
  // With no mesh, or no room in the crowd, the capsule alone finds the way;
  // beside the mesh, it is walked onto it from the ground, never from the air.
  if (!nav || !nav->crowd() || refused_ || capsule->isGrounded()) return straight(owner, target, speed);
  return Vec3(0.0f);
}

Vec3 Steering::straight(Component& owner, const Vec3& target, float speed) {
  const Vec3 to = flat(target - owner.transform().position());
  const float len = glm::length(to);
  if (len < 1e-5f) return Vec3(0.0f);
  const float dt = stepTime_ >= 0.0f ? stepTime_ : owner.world().deltaTime();
  return through(owner, to * (std::min(speed * dt, len) / len));
}

Vec3 Steering::through(Component& owner, const Vec3& step) {
  auto* capsule = owner.gameObject().getComponent<CharacterController>();
  if (!capsule || !capsule->isLive()) {
    warnOnce(owner, "has no capsule controller to walk through; it stands");
    return Vec3(0.0f);
  }
  if (glm::length(step) < 1e-6f) return Vec3(0.0f);
  Transform& t = owner.transform();
  const Vec3 before = t.position();
  // Crowd members' capsules pass through each other, and the crowd's separation is soft (and gone for
  // one closing in off it): each keeps off the others by itself.
  near_.clear();
  if (capsule->crowd) capsule->crowdAround(2.0f * capsule->radius + glm::length(step) + 1.0f, near_);
  // The creature's gravity rides in the same sweep.
  Vec3 fall(0.0f);
  if (auto* gravity = owner.gameObject().getComponent<EnemyMove>()) fall = gravity->takeFall();
  capsule->Move(apart(*capsule, near_, before, step) + fall);
  // The capsule's slide along the player (or a rock) may still carry it into a member: then it stays
  // where it stood, which it had come to through its capsule.
  if (cameInside(*capsule, near_, before, t.position())) t.setPosition(before);
  return flat(t.position() - before);
}

void Steering::warnOnce(const Component& owner, const char* why) {
  if (warned_) return;
  warned_ = true;
  log::warning("creature '" + owner.gameObject().name() + "': " + why);
}

Vec3 Steering::closeIn(Component& owner, const Vec3& target, float speed) {
  release();
  crowd_ = nullptr;
  return straight(owner, target, speed);
}

bool Steering::cameInside(const CharacterController& own, const Neighbours& near, const Vec3& from,
                          const Vec3& to) {
  for (const auto& n : near) {
    const float gap = own.radius + n.radius;
    const float now = glm::length(flat(n.centre - to)), was = glm::length(flat(n.centre - from));
    if (now < gap && now < was - 1e-4f) return true;
  }
  return false;
}

Vec3 Steering::apart(const CharacterController& own, const Neighbours& near, const Vec3& at, Vec3 step) {
  // Twice round: holding back from one may have turned the step onto another.
  for (int pass = 0; pass < 2 && !near.empty(); ++pass) {
    for (const auto& n : near) {
      const Vec3 toOther = flat(n.centre - at);
      const float d = glm::length(toOther);
      if (d < 1e-5f || glm::length(flat(n.centre - (at + step))) >= own.radius + n.radius) continue;
      const Vec3 dir = toOther / d;
      const float along = glm::dot(step, dir);
      if (along > 0.0f) step -= dir * along;
    }
  }
  return step;
}

void Steering::stand(Component& owner) {
  NavCrowd* crowd = join(owner);
  if (!crowd) {
    crowd_ = nullptr;
    return;
  }
  follow(owner);
  crowd->stop(agent_);
}

void Steering::keepOut(Component& owner) {
  auto* own = owner.gameObject().getComponent<CharacterController>();
  if (!own || !own->isLive()) return;
  Transform& t = owner.transform();
  // A push out of one may push into another standing close by: a few rounds
  // settle it. Each push is a move through the capsule, so it stops at a rock
  // or a wall; the capsule's sweep skips the capsule it leaves, so it gets out.
  bool moved = false;
  for (int round = 0; round < 3; ++round) {
    bool pushed = false;
    for (const char* tag : {"Ally", "Player"}) {
      for (GameObject* o : owner.world().objectsWithTag(tag)) {
        if (o == &owner.gameObject() || !o->activeInHierarchy()) continue;
        const auto* other = o->getComponent<CharacterController>();
        if (!other || !other->enabled()) continue;
        const Vec3 mine = t.transformPoint(own->center);
        const Vec3 theirs = o->transform().transformPoint(other->center);
        const float halfHeights =
            0.5f * (std::max(own->height, 2.0f * own->radius) + std::max(other->height, 2.0f * other->radius));
        if (std::abs(mine.y - theirs.y) >= halfHeights) continue;  // one above the other: a jump, a ledge
        const float gap = own->radius + other->radius;
        if (glm::length(flat(mine - theirs)) >= gap) continue;
        const Vec3 before = t.position();
        own->Move(flat(ringPoint(theirs, mine, gap + kKeepOutMargin) - mine));
        pushed = pushed || glm::length(flat(t.position() - before)) > 1e-5f;
      }
    }
    moved = moved || pushed;
    if (!pushed) break;
  }
  // The agent is placed again where the walker now stands, or the crowd would walk it back in.
  if (moved && crowd_ && agent_.isSet()) {
    crowd_->remove(agent_);
    agent_ = {};
  }
}

void Steering::release() {
  if (crowd_ && agent_.isSet()) crowd_->remove(agent_);
  agent_ = {};
  crowd_ = nullptr;
}

}  // namespace bt::creatures
