#pragma once
// The orbit follow camera on the play camera.
//
// In its late update (after every update of the frame) it
//   1. turns by "Mouse X" (yaw, positive turns the view right) and "Mouse Y"
//      (pitch, positive looks up) of the InputKit, the pitch kept within
//      minVerticalAngle..maxVerticalAngle;
//   2. zooms by "Mouse ScrollWheel" (a notch away from the player comes
//      closer), zoomNotches notches from maxDistance to minDistance, easing
//      there over about zoomSmoothTime; `distance` follows the zoom and stays
//      within minDistance..maxDistance (the field is clamped). A value the game
//      writes to `distance` is taken at once and becomes the zoom's goal; new
//      limits hold the zoom at once too;
//   3. places itself `distance` behind the pivot (the target's position raised
//      by targetHeight) along its own facing, looking at the pivot;
//   4. keeps out of the level (collision zoom, RayCaster::sweep): a sphere as
//      big as the near face of the view frustum (its half-diagonal) is swept
//      from the pivot toward that place; the camera stops wallOffset short
//      of the first static surface met: terrain, walls, rocks, trunks and
//      canopies (anything tagged wallTag always; other colliders when at least
//      minObstacleSize across; never triggers, characters or the tags
//      "Player", "Ally" and "Enemy"). It moves in at once, so no frame shows
//      the inside of a rock, and eases back out over about collisionReturnTime
//      once the way is free. It never comes closer than minCollisionDistance,
//      and a tree canopy (a surface only the camera meets) pulls it in no
//      closer than canopyMinDistance: under a low canopy the lens may pass
//      into the leaves (whose insides are not drawn) rather than into the
//      rabbit's head;
//   5. keeps clear of the target's body: the body is everything within
//      bodyRadius of the upright line from the target's position up to the
//      pivot, and the near-plane sphere never enters it. Where the surfaces
//      would pull the camera in closer than that, the view pitches up instead
//      (the camera rises and looks down over the body) by the least angle that
//      leaves room, up to maxRiseAngle, and at that pitch keeps at least the
//      body's clearance whatever the ease back out is doing. The rise comes at
//      once and settles back over about collisionReturnTime, never through a
//      pitch that lacks the room; the player's own pitch is untouched. Only where no pitch up to maxRiseAngle has
//      room (a rabbit pressed under an overhang) does it take the pitch with
//      the most room and come as close as the surfaces make it;
//   6. rises over a follower ("Ally") standing between the pivot and the
//      camera: the view tilts down just enough for the line of sight to pass
//      over the follower's top, eased in and out, within the pitch limits'
//      upper end. (The renderer has no per-object fade, and a raised view
//      keeps the rabbit in sight without hiding the follower.) The player's
//      own pitch is untouched, so the camera settles back when the follower
//      leaves;
//   7. whenever "Horizontal" or "Vertical" is non-zero, sets the target's
//      rotation to a pure yaw equal to its own, so forward on the joystick
//      always runs away from the camera. While the game holds the target's
//      facing (holdTargetFacing) this step is skipped.
// Without a RayCaster service steps 4 to 6 are skipped. The starting yaw and
// pitch are the camera's own when it starts. The game writes the public fields
// at any time; they take effect in the next late update.

#include <algorithm>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace bt {

class FollowCamera : public Component {
 public:
  Ref<Transform> target;
  float distance = 8.0f;
  float minDistance = 3.0f;
  float maxDistance = 15.0f;
  float targetHeight = 1.5f;
  float minVerticalAngle = -20.0f;  // degrees, below the horizon is negative
  float maxVerticalAngle = 80.0f;
  float xSpeed = 5.0f;              // degrees of yaw per unit of "Mouse X"
  float ySpeed = 2.5f;              // degrees of pitch per unit of "Mouse Y"
  float wallOffset = 0.1f;          // metres kept between the near-plane sphere and a surface
  std::string wallTag = "Wall";
  float zoomNotches = 4.0f;         // wheel notches from maxDistance to minDistance
  float zoomSmoothTime = 0.12f;     // seconds
  float minCollisionDistance = 0.35f;
  float canopyMinDistance = 1.5f;
  float collisionReturnTime = 0.35f;  // seconds
  float minObstacleSize = 0.5f;     // metres; smaller untagged colliders are seen through
  float bodyRadius = 0.5f;          // metres around the line from the target up to the pivot; 0: no body
  float maxRiseAngle = 80.0f;       // degrees the view may pitch up to, to stay clear of the body

  [[nodiscard]] float yaw() const { return yaw_; }
  [[nodiscard]] float pitch() const { return pitch_; }
  // Sets the orbit angles directly (degrees); the pitch is clamped at the next late update.
  void setAngles(float yawDegrees, float pitchDegrees);
  // Leaves the target's heading to the game for this many seconds of real
  // time (a bite turning the rabbit to its prey), even under a pushed stick.
  void holdTargetFacing(float seconds) { facingHold_ = std::max(facingHold_, seconds); }
  [[nodiscard]] bool holdsTargetFacing() const { return facingHold_ > 0.0f; }
  // The distance the wheel zoom is heading for.
  [[nodiscard]] float zoomGoal() const { return zoomGoal_; }
  // Degrees the view is tilted up over a follower in the way now.
  [[nodiscard]] float followerLift() const { return lift_; }
  // Degrees the view is tilted up now to keep clear of the target's body.
  [[nodiscard]] float bodyRise() const { return rise_; }
  // Radius of the sphere that keeps the near plane out of surfaces.
  [[nodiscard]] float probeRadius() const;

  static void reflect(Reflector<FollowCamera>& r);

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  void zoom(float wheel, float dt);
  [[nodiscard]] float liftOverFollower(const Vec3& pivot, float radius) const;
  struct Placement;
  [[nodiscard]] Placement placeAt(float viewPitch, const Vec3& pivot, float radius, float want) const;
  // The least rise from `lo` (which lacks room) up to `most` that leaves room
  // for the body, or failing that the one with the most.
  [[nodiscard]] float riseAbove(float lo, float most, float basePitch, const Vec3& pivot, float radius,
                                float want) const;

  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  float zoomGoal_ = 0.0f;
  float lastDistance_ = 0.0f;  // `distance` as this camera left it; anything else is the game's write
  bool placed_ = false;
  float reach_ = 0.0f;         // how far behind the pivot it stood last frame
  float lastWant_ = 0.0f;      // the free distance it wanted last frame
  float lift_ = 0.0f;
  float rise_ = 0.0f;
  float facingHold_ = 0.0f;
};

}  // namespace bt
