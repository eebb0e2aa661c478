#pragma once
// What the rabbit's bite can reach: the sweep ahead of the mouth, and the enemy
// the bite turns toward before it sweeps.

#include "platform/core/Math.h"
#include "platform/world/Physics.h"

namespace bt {

class GameObject;

inline constexpr float kAttackSweepRadius = 2.0f;
// Contacts further aside than this times their distance ahead are beside the mouth (about 55 degrees).
inline constexpr float kBiteConeSlope = 1.4f;
inline constexpr int kMaxBiteCandidates = 16;
inline constexpr float kBiteSightSlack = 0.05f;
// The bite turns toward an enemy this much beyond its reach and this far either side of the nose.
inline constexpr float kBiteAssistSlack = 1.0f;
inline constexpr float kBiteAssistHalfAngle = 70.0f;  // degrees
// Metres a radian off the nose weighs against an enemy when choosing between two.
inline constexpr float kBiteAssistAngleWeight = 1.0f;

struct BiteResult {
  RaycastHit hit;                 // what the bite met (an enemy, or what shielded it); collider null: nothing
  GameObject* target = nullptr;   // the enemy to hurt, or null
};

// The bite query shared by the player and anything else that bites like it.
// The nearest "Enemy" ahead of the mouth is bitten unless a collider stands on
// the line from the mouth to it: a tree, and the rabbit's own family too.
// What lies behind or beside the mouth never shields it. `self` is never met;
// level geometry is left out.
[[nodiscard]] BiteResult biteAhead(Physics& physics, const Vec3& mouth, const Vec3& forward, float hitRange,
                                   const Collider* self, float radius = kAttackSweepRadius);

struct BiteAim {
  GameObject* enemy = nullptr;  // null: nothing to turn to
  float yawDegrees = 0.0f;      // the heading that faces it (0 along +Z, 90 along +X)
};

// The enemy a bite from `body` (the biter's pivot, at mouth height) should turn
// to: within `reach` + kBiteAssistSlack of the pivot and kBiteAssistHalfAngle
// of `forward`, in plain sight (nothing, family least of all, on the line to it),
// the nearest and most in front.
[[nodiscard]] BiteAim biteAssistTarget(Physics& physics, const Vec3& body, const Vec3& forward, float reach,
                                       const Collider* self);

// The heading, in degrees, that faces from `from` toward `to` across the ground.
[[nodiscard]] float headingTo(const Vec3& from, const Vec3& to);
// Where a bite aims at `enemy`: the centre of its collider, or its position.
[[nodiscard]] Vec3 biteAimPoint(const GameObject& enemy);

}  // namespace bt
