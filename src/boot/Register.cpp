#include "boot/Register.h"

#include "boot/AdLoad.h"
#include "boot/timer/TimersManager.h"

namespace bt {
void registerBootComponents(TypeRegistry& types) {
  types.add<TimersManager>("TimersManager");
  types.add<AdLoad>("AdLoad");
}
}  // namespace bt
