#pragma once
// The orbit follow camera on the play camera.
//
// In its late update (after every update of the frame) it
//   1. turns by "Mouse X" (yaw) and "Mouse Y" (pitch) of the InputKit, the
//      pitch kept within minVerticalAngle..maxVerticalAngle;
//   2. keeps `distance` within minDistance..maxDistance (the field is clamped);
//   3. places itself `distance` behind the pivot (the target's position raised
//      by targetHeight) along its own facing, looking at the pivot, but closer
//      when a surface tagged "Wall" lies between: it stays wallOffset in front
//      of it (RayCaster service; no caster, no avoidance);
//   4. whenever "Horizontal" or "Vertical" is non-zero, sets the target's
//      rotation to a pure yaw equal to its own, so forward on the joystick
//      always runs away from the camera.
// The starting yaw and pitch are the camera's own when it starts. The game
// writes the public fields at any time; they take effect in the next late update.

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
  float wallOffset = 0.2f;          // metres kept between the camera and a wall
  std::string wallTag = "Wall";

  [[nodiscard]] float yaw() const { return yaw_; }
  [[nodiscard]] float pitch() const { return pitch_; }
  // Sets the orbit angles directly (degrees); the pitch is clamped at the next late update.
  void setAngles(float yawDegrees, float pitchDegrees);

  static void reflect(Reflector<FollowCamera>& r);

 protected:
  void start() override;
  void lateUpdate() override;

 private:
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
};

}  // namespace bt
