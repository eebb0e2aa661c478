#pragma once
// A slowly circling view: turns its object around `target` about the world's
// vertical, 25 degrees per second of game time, orientation and all; it stands
// still while the preference "reduce_motion" is 1.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class RotateCamera : public Component {
 public:
  static constexpr float DegreesPerSecond = 25.0f;
  Ref<GameObject> target;
  Vec3 point{0.0f};

  static void reflect(Reflector<RotateCamera>& r);

 protected:
  void start() override;
  void update() override;
};

}  // namespace bt
