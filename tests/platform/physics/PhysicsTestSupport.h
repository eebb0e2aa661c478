#pragma once
// Small scene builders shared by the physics tests.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace bt::test {

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr float kGravity = 20.0f;

// A box whose top face is the plane y = top.
inline ColliderId addFloor(PhysicsWorld& w, float top = 0.0f, float halfSize = 50.0f) {
  ColliderSettings s;
  s.shape = BoxShape{{halfSize, 0.5f, halfSize}};
  s.position = {0.0f, top - 0.5f, 0.0f};
  s.tag = "Ground";
  s.seenByTriggers = false;
  return w.createCollider(s);
}

inline ColliderId addBox(PhysicsWorld& w, glm::vec3 centre, glm::vec3 halfExtents, std::string tag = "Wall",
                         bool trigger = false) {
  ColliderSettings s;
  s.shape = BoxShape{halfExtents};
  s.position = centre;
  s.tag = std::move(tag);
  s.isTrigger = trigger;
  return w.createCollider(s);
}

// A ramp rising along +x from the floor line x = footX, `width` wide in z.
inline ColliderId addRamp(PhysicsWorld& w, float footX, float degrees, float length, float width = 10.0f) {
  const float rise = length * std::tan(degrees * 3.14159265f / 180.0f);
  TriangleMeshShape mesh;
  const float hz = 0.5f * width;
  mesh.vertices = {{footX, 0.0f, -hz}, {footX, 0.0f, hz}, {footX + length, rise, hz}, {footX + length, rise, -hz},
                   // a back wall so the top edge is not a cliff the capsule falls down from
                   {footX + length, 0.0f, -hz}, {footX + length, 0.0f, hz}};
  mesh.indices = {0, 1, 2, 0, 2, 3, 3, 2, 5, 3, 5, 4};
  ColliderSettings s;
  s.shape = std::move(mesh);
  s.tag = "Ramp";
  return w.createCollider(s);
}

// The same ramp as terrain: flat up to footX, then rising at `degrees` along +x.
inline ColliderId addTerrainRamp(PhysicsWorld& w, float footX, float degrees) {
  HeightfieldShape field;
  field.columns = 61;
  field.rows = 21;
  field.cellSize = 0.5f;
  const glm::vec3 origin{-5.0f, 0.0f, -5.0f};
  const float slope = std::tan(degrees * 3.14159265f / 180.0f);
  for (int r = 0; r < field.rows; ++r)
    for (int c = 0; c < field.columns; ++c)
      field.heights.push_back(std::max(0.0f, origin.x + static_cast<float>(c) * field.cellSize - footX) * slope);
  ColliderSettings s;
  s.shape = std::move(field);
  s.position = origin;
  s.tag = "Ground";
  s.seenByTriggers = false;
  return w.createCollider(s);
}

inline CharacterSettings capsuleAt(glm::vec3 position, std::string tag = "Player") {
  CharacterSettings c;
  c.radius = 0.5f;
  c.height = 2.0f;
  c.stepOffset = 0.3f;
  c.slopeLimitDegrees = 45.0f;
  c.skinWidth = 0.02f;
  c.position = position;
  c.tag = std::move(tag);
  return c;
}

// Drives a capsule the way the player's movement does: horizontal velocity is
// taken while grounded, vertical speed restarts at 0 on the ground and gravity
// pulls every frame.
struct Walker {
  PhysicsWorld& world;
  ColliderId id;
  glm::vec3 velocity{0.0f};

  CollisionFlags frame(glm::vec3 horizontalVelocity) {
    if (world.isGrounded(id)) velocity = {horizontalVelocity.x, 0.0f, horizontalVelocity.z};
    velocity.y -= kGravity * kDt;
    return world.move(id, velocity * kDt);
  }
  glm::vec3 position() const { return world.pose(id)->position; }
};

}  // namespace bt::test
