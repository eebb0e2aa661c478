#pragma once
// A family member walking after the player: once the player is within its
// range it runs after it (over the navigation crowd, like an enemy's chase,
// turning about the vertical axis only), idling within MinDist. The range
// starts at DetectDistance and grows by 50 in every frame the player is at or
// beyond it, so a follower never loses the player for good.
//
// It keeps out of the view of the player: behind the player (on the camera's
// side) it makes for a place beside it, `SideDistance` off the line from the
// camera to the player, and it never idles within `LineClearance` of that
// line (a cone widening by `LineSpread` per metre towards the camera).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "creatures/Steering.h"

namespace bt {

inline constexpr float kFollowRangeStep = 50.0f;

class PlayerFollow : public Component {
 public:
  Ref<Transform> Player;
  Ref<GameObject> mainModel;
  int MoveSpeed = 1;
  int MinDist = 2;
  float DetectDistance = 0.0f;  // only grows
  float LineClearance = 1.1f;   // metres either side of the camera's line at the player
  float LineSpread = 0.3f;      // how much wider per metre towards the camera
  float SideDistance = 2.2f;    // metres from the line to the place beside the player
  float PlaceReached = 0.6f;    // metres from that place that count as there

  // Whether `at` lies in the cone round the segment from `camera` to `player`
  // (on the ground plane) that this follower keeps out of.
  [[nodiscard]] bool inCameraLine(const Vec3& at, const Vec3& camera, const Vec3& player) const;

  static void reflect(Reflector<PlayerFollow>& r);

 protected:
  void update() override;
  void onDisable() override;

 private:
  // Where to walk to: the player, or the place beside it while the follower is on the camera's side.
  [[nodiscard]] Vec3 goal(const Vec3& player) const;

  creatures::Steering steering_;
};

}  // namespace bt
