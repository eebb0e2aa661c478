#include "player/AttackBehaviour.h"

#include <algorithm>
#include <vector>

#include "level/PrefKeys.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/scene/AudioSource.h"
#include "platform/world/CharacterController.h"
#include "player/ModelAnimation.h"
#include "player/PlayerAnimationC.h"

namespace bt {

void AttackBehaviour::reflect(Reflector<AttackBehaviour>& r) {
  r.field("hitRange", &AttackBehaviour::hitRange)
      .field("attack", &AttackBehaviour::attack)
      .field("attackwait", &AttackBehaviour::attackwait)
      .field("attackDamage", &AttackBehaviour::attackDamage)
      .field("Attacksound", &AttackBehaviour::Attacksound)
      .field("raypoint", &AttackBehaviour::raypoint)
      .op("AttackWait", &AttackBehaviour::AttackWait);
}

void AttackBehaviour::update() {
  const InputKit* input = world().service<InputKit>();
  if (!input || !input->GetButtonDown(input::kFire1) || attack) return;
  if (auto* clips = gameObject().getComponent<PlayerAnimationC>()) {
    if (Animation* a = animationOf(clips->mainModel)) {
      a->Play(clips->attack);
      (*a)[clips->attack].layer = 1;
    }
  }
  if (prefsOf(world()).getInt(keys::Sound) == 0) {
    auto* source = gameObject().getComponent<AudioSource>();
    if (source && Attacksound) source->PlayOneShot(Attacksound, 1.0f);
  }
  Attack();
}

void AttackBehaviour::Attack() {
  attack = true;
  Invoke("AttackWait", attackwait);

  hit = RaycastHit{};
  Physics* physics = world().service<Physics>();
  const Transform* from = raypoint.get();
  if (!physics || !from) return;
  const Collider* self = gameObject().getComponent<CharacterController>();
  const BiteResult bite =
      biteAhead(*physics, from->position(), transform().forward(), float(hitRange), self, kAttackSweepRadius);
  hit = bite.hit;
  if (!bite.target) return;
  for (const auto& c : bite.target->components()) {
    if (c->typeInfo() && c->typeInfo()->name == kEnemyHealthType) {
      c->callOperation(kEnemyDamageOp, attackDamage);
      return;
    }
  }
}

namespace {
// The rabbit's side: its own family never shields an enemy from its bite.
bool isFamily(const GameObject& o) { return o.compareTag("Player") || o.compareTag("Ally"); }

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
  std::vector<ColliderId> family;
  for (int i = 0; i < kMaxBiteCandidates; ++i) {
    const std::optional<QueryHit> q = pw.sphereCast(mouth, radius, fwd, hitRange, filter);
    if (!q) break;
    filter.alsoIgnore.push_back(q->collider);
    Collider* c = physics.colliderFor(q->collider);
    if (!c) continue;
    if (isFamily(c->gameObject())) {
      family.push_back(q->collider);
      continue;
    }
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
  // Something solid on the line from the mouth to the enemy shields it; family does not.
  QueryFilter sight;
  sight.layers = kNoLevelGeometry;
  sight.ignore = filter.ignore;
  sight.alsoIgnore = family;
  const Vec3 toEnemy = enemy->query.point - mouth;
  const float reach = glm::length(toEnemy);
  for (int i = 0; i < kMaxBiteCandidates && reach > 1e-4f; ++i) {
    const std::optional<QueryHit> q = pw.raycast(mouth, toEnemy, reach + kBiteSightSlack, sight);
    if (!q || q->collider == enemy->query.collider) break;
    Collider* c = physics.colliderFor(q->collider);
    if (c && isFamily(c->gameObject())) {
      sight.alsoIgnore.push_back(q->collider);
      continue;
    }
    if (q->distance >= reach - kBiteSightSlack) break;
    if (c) {
      const auto blocker = std::find_if(ahead.begin(), ahead.end(),
                                        [&](const Candidate& a) { return a.query.collider == q->collider; });
      record(blocker != ahead.end() ? *blocker : Candidate{*q, c, q->distance});
    }
    return result;
  }
  record(*enemy);
  result.target = &enemy->collider->gameObject();
  return result;
}

void AttackBehaviour::AttackWait() { attack = false; }

}  // namespace bt
