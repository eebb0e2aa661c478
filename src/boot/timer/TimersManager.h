#pragma once
// The registry that ticks every timer once per frame, newest first, and drops
// finished ones. It makes its own surviving object "~Timer" on first use.

#include <memory>
#include <vector>

#include "boot/timer/Timer.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class World;

class TimersManager : public Component {
 public:
  std::vector<std::shared_ptr<Timer>> timers;
  static Ref<TimersManager> instance;

  // The manager of this world, created when none exists.
  static TimersManager& Instance(World& world);
  static std::shared_ptr<Timer> Add(World& world, std::shared_ptr<Timer> timer);
  // 0 when no manager exists; asking does not create one.
  static int TimersCount();

  static void reflect(Reflector<TimersManager>&) {}

 protected:
  void update() override;
};

}  // namespace bt
