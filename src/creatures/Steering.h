#pragma once
// How a creature or a family member walks: over the navigation crowd of its
// world when there is one (a path round rocks, logs and trees, and room kept
// between the walkers), else straight at its target. Every step, the crowd's
// as well, is made through the walker's capsule controller, so nothing walks
// through a rock, a log or a wall; a walker without one does not walk. A
// walker not yet on the mesh waits while it falls onto it, and from the ground
// beside it makes its way there straight. A target off the mesh (a prey up a
// rock) is walked to as near as the mesh goes. Either way it turns about the
// vertical axis only, so a target above or below never tilts it.
//
// One Steering per walking component; release() when it stops walking for good
// (switched off or removed) so the crowd forgets it.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavCrowd.h"
#include "platform/world/CharacterController.h"

namespace bt {

class Navigation;

namespace creatures {

// Turns `t` about the vertical axis to look along `direction` (its height is
// ignored); a direction with no horizontal part changes nothing.
void faceFlat(Transform& t, const Vec3& direction);
// The rotation `rotation` keeps once its tilt is taken away.
[[nodiscard]] Quat yawOnly(const Quat& rotation);

// A creature never stands inside the capsule of the player or a family member
// where the level leaves it room: its capsule's centre keeps at least the two
// radii (and this much) from theirs across the ground, while the two capsules
// share some height. Pinned between one of them and a rock, it stays at the rock.
inline constexpr float kKeepOutMargin = 0.05f;

// The point of the ring of `radius` round `centre` that lies towards `from`,
// at the centre's height (straight in front of the centre when `from` is on it).
[[nodiscard]] Vec3 ringPoint(const Vec3& centre, const Vec3& from, float radius);

// Farther than this from its crowd agent, a walker was moved by someone else
// (a level start, a push): the agent is placed again where it stands.
inline constexpr float kCrowdResync = 0.75f;

// Beyond this many metres of the player a creature steps only every
// kFarStride-th frame, by the time summed since its last step: it covers the
// same ground, and its clips play on at their own pace in between.
inline constexpr float kFarFromPlayer = 60.0f;
inline constexpr int kFarStride = 4;

class Pace {
 public:
  // Whether `owner` steps this frame; stepTime() is then the time it covers.
  // One near `prey` (what it hunts, when that is not the player) keeps its full rate.
  bool due(const Component& owner, const Transform* prey = nullptr);
  [[nodiscard]] float stepTime() const { return step_; }

 private:
  float summed_ = 0.0f;
  float step_ = 0.0f;
  int frame_ = -1;
};

class Steering {
 public:
  // One frame of walking towards `target` at `speed`. Returns the horizontal
  // displacement made this frame (zero when it could not move).
  Vec3 walk(Component& owner, const Vec3& target, float speed);
  // The time the next straight steps cover (the frame's own unless the owner steps less often).
  void setStepTime(float seconds) { stepTime_ = seconds; }
  // One frame straight at `target` through the walker's own capsule, off the
  // crowd: the crowd slows to a halt short of a goal this near, so the last
  // steps to the prey are made without it.
  Vec3 closeIn(Component& owner, const Vec3& target, float speed);
  // One frame of standing (the crowd may still step it out of another's way).
  void stand(Component& owner);
  void release();
  // Moves the walker out of every "Player" or "Ally" capsule it stands in (see
  // kKeepOutMargin), through its own capsule like any step, so never into the
  // level; the crowd's agent follows it there.
  void keepOut(Component& owner);

  // Whether the last frame went over the crowd.
  [[nodiscard]] bool onCrowd() const { return crowd_ != nullptr; }

 private:
  NavCrowd* join(Component& owner);
  Vec3 follow(Component& owner);
  Vec3 offCrowd(Component& owner, const Vec3& target, float speed);
  Vec3 straight(Component& owner, const Vec3& target, float speed);
  // Moves the walker by `step` through its capsule; what it really moved.
  Vec3 through(Component& owner, const Vec3& step);
  // The step with what would bring it inside another crowd member taken out.
  using Neighbours = std::vector<PhysicsWorld::CrowdNeighbour>;
  // The step from `at` with what would bring it inside one of `near` taken out.
  static Vec3 apart(const CharacterController& own, const Neighbours& near, const Vec3& at, Vec3 step);
  // Whether a move from `from` to `to` brought the capsule closer into one of `near`.
  static bool cameInside(const CharacterController& own, const Neighbours& near, const Vec3& from, const Vec3& to);
  void warnOnce(const Component& owner, const char* why);

  Navigation* nav_ = nullptr;
  NavCrowd* crowd_ = nullptr;
  Neighbours near_;  // this step's crowd members round it, storage kept
  NavCrowdHandle agent_;
  std::uint64_t generation_ = 0;
  double retryAt_ = -1.0;
  float stepTime_ = -1.0f;
  bool refused_ = false;  // the crowd could take it in no more
  bool warned_ = false;
};

}  // namespace creatures
}  // namespace bt
