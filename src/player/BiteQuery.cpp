#include "player/BiteQuery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/Collider.h"

namespace bt {

namespace {
struct Candidate {
  QueryHit query;
  Collider* collider;
  float along;
};
}  // namespace

BiteResult biteAhead(Physics& physics, const Vec3& mouth, const Vec3& forward, float hitRange,
                     const Collider* self, float radius) {
  BiteResult result;
  const float len = glm::length(forward);
  if (!(len > 1e-6f)) return result;
  const Vec3 fwd = forward / len;
  physics.syncTransforms();
  PhysicsWorld& pw = physics.collisionWorld();
  QueryFilter filter;
  // The sphere starts overlapping the ground, so level geometry is left out.
  filter.layers = kNoLevelGeometry;
  if (self) filter.ignore = self->colliderId();

  // Everything the sweep touches, one collider at a time (a sweep reports only
  // its first, and an overlap at the start in any direction counts as first).
  std::vector<Candidate> ahead;
  for (int i = 0; i < kMaxBiteCandidates; ++i) {
    const std::optional<QueryHit> q = pw.sphereCast(mouth, radius, fwd, hitRange, filter);
    if (!q) break;
    filter.alsoIgnore.push_back(q->collider);
    Collider* c = physics.colliderFor(q->collider);
    if (!c) continue;
    // Behind the mouth or off to its side: out of the bite (below or above is in,
    // within the sphere). A collider the mouth is already in counts by where it
    // stands from the biter's body instead, as its contact point can lie anywhere.
    const auto inBite = [&](const Vec3& offset) {
      const float along = glm::dot(offset, fwd);
      Vec3 lateral = offset - fwd * along;
      lateral.y = 0.0f;
      return along > 0.0f && glm::length(lateral) <= along * kBiteConeSlope;
    };
    const Vec3 body = self ? self->transform().position() : mouth - fwd;
    if (!inBite(q->point - mouth) && !(q->distance <= 0.0f && inBite(c->transform().position() - body))) continue;
    ahead.push_back({*q, c, std::max(glm::dot(q->point - mouth, fwd), 0.0f)});
  }
  if (ahead.empty()) return result;
  std::sort(ahead.begin(), ahead.end(), [](const Candidate& a, const Candidate& b) { return a.along < b.along; });

  auto record = [&](const Candidate& c) {
    result.hit.collider = c.collider;
    result.hit.gameObject = &c.collider->gameObject();
    result.hit.transform = &result.hit.gameObject->transform();
    result.hit.point = c.query.point;
    result.hit.normal = c.query.normal;
    result.hit.distance = c.query.distance;
  };
  const auto enemy = std::find_if(ahead.begin(), ahead.end(),
                                  [](const Candidate& c) { return c.collider->gameObject().compareTag("Enemy"); });
  if (enemy == ahead.end()) {
    record(ahead.front());
    return result;
  }
  // Anything on the line from the mouth to the enemy shields it: a tree, and
  // family too, so a bite at an enemy behind the mate cannot land on it.
  QueryFilter sight;
  sight.layers = kNoLevelGeometry;
  sight.ignore = filter.ignore;
  const Vec3 toEnemy = enemy->query.point - mouth;
  const float reach = glm::length(toEnemy);
  if (reach > 1e-4f) {
    const std::optional<QueryHit> q = pw.raycast(mouth, toEnemy, reach + kBiteSightSlack, sight);
    if (q && q->collider != enemy->query.collider && q->distance < reach - kBiteSightSlack) {
      if (Collider* c = physics.colliderFor(q->collider)) {
        const auto blocker = std::find_if(ahead.begin(), ahead.end(),
                                          [&](const Candidate& a) { return a.query.collider == q->collider; });
        record(blocker != ahead.end() ? *blocker : Candidate{*q, c, q->distance});
      }
      return result;
    }
  }
  record(*enemy);
  result.target = &enemy->collider->gameObject();
  return result;
}

float headingTo(const Vec3& from, const Vec3& to) {
  return glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
}

Vec3 biteAimPoint(const GameObject& enemy) {
  const Collider* c = enemy.getComponent<Collider>();
  return c ? enemy.transform().transformPoint(c->center) : enemy.transform().position();
}

BiteAim biteAssistTarget(Physics& physics, const Vec3& body, const Vec3& forward, float reach,
                         const Collider* self) {
  BiteAim best;
  const Vec2 nose(forward.x, forward.z);
  if (!(glm::length(nose) > 1e-6f)) return best;
  const float noseYaw = glm::degrees(std::atan2(nose.x, nose.y));
  physics.syncTransforms();
  PhysicsWorld& pw = physics.collisionWorld();
  QueryFilter filter;
  filter.layers = kNoLevelGeometry;
  if (self) filter.ignore = self->colliderId();
  const float limit = reach + kBiteAssistSlack;
  float bestScore = 0.0f;
  for (GameObject* enemy : physics.world().objectsWithTag("Enemy")) {
    const Collider* own = enemy->getComponent<Collider>();
    if (!own || !own->isLive()) continue;
    const Vec3 aim = biteAimPoint(*enemy);
    const float yaw = headingTo(body, aim);
    const float off = std::abs(std::remainder(yaw - noseYaw, 360.0f));
    if (off > kBiteAssistHalfAngle) continue;
    // How far its near side is, seen from the pivot; an enemy the pivot stands
    // in is at 0. Whatever the line meets first, family or tree, hides it.
    const Vec3 toAim = aim - body;
    const float centre = glm::length(toAim);
    float distance = 0.0f;
    if (centre > 1e-4f) {
      const std::optional<QueryHit> q = pw.raycast(body, toAim, centre + kBiteSightSlack, filter);
      if (q && q->collider != own->colliderId()) continue;
      distance = q ? q->distance : 0.0f;
    }
    if (distance > limit) continue;
    const float score = distance + kBiteAssistAngleWeight * glm::radians(off);
    if (!best.enemy || score < bestScore) {
      best = {enemy, yaw};
      bestScore = score;
    }
  }
  return best;
}

}  // namespace bt
