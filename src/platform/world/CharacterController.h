#pragma once
// The character capsule controller: an upright capsule that moves its object
// with collide-and-slide.
//
// Move(displacement) sweeps the capsule (climbing ledges up to stepOffset
// while grounded, refusing slopes steeper than slopeLimit, keeping to the
// ground when walking down) and then sets the object's position, so the
// capsule's centre sits at `center` in the object's space. It returns what the
// move touched; isGrounded() tells whether that move touched walkable ground
// below. Teleporting the object by its transform is picked up by the next Move
// (or the frame's sync). The controller is a Collider: triggers report it,
// queries hit it (pass it as the caster to ignore it). Radius and height are
// not scaled by the object's scale. A controller that is switched off does not
// move and reports no collision.

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/world/Collider.h"

namespace bt {

class CharacterController : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // tip to tip, at least 2 * radius
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees
  float skinWidth = 0.02f;
  // One of a crowd that keeps itself apart by steering (the enemies): moves pass
  // through the other crowd members, never through the level or the player.
  bool crowd = false;

  CollisionFlags Move(const Vec3& motion);
  // The other crowd members within `range`, into `out` (see PhysicsWorld::crowdNear); none when not live.
  void crowdAround(float range, std::vector<PhysicsWorld::CrowdNeighbour>& out) const;
  [[nodiscard]] bool isGrounded() const { return grounded_; }
  [[nodiscard]] CollisionFlags collisionFlags() const { return flags_; }
  // Displacement of the last Move divided by the frame time (zero at time scale 0).
  [[nodiscard]] Vec3 velocity() const { return velocity_; }

  static void reflect(Reflector<CharacterController>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  ColliderId create(Physics& physics) override;
  void syncPose() override;
  void addNavGeometry(NavGeometry&) const override {}

 private:
  CollisionFlags flags_ = CollisionFlags::None;
  bool grounded_ = false;
  Vec3 velocity_{0.0f};
};

}  // namespace bt
