#pragma once
// Creatures ("Enemy") and family members ("Ally") that fell out of the world
// (see WorldFloor) die of it: each by its own death, so the level counts an
// enemy's as it counts a bite's, and a family member's fails the level as any
// other. Nothing is left below. One of these per scene (on the level's
// controller) watches them all.

#include "level/WorldFloor.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class OutOfWorld : public Component {
 public:
  static void reflect(Reflector<OutOfWorld>&) {}

 protected:
  void update() override;

 private:
  WorldFloor floor_;
};

}  // namespace bt
