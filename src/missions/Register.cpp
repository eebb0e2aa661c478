#include "missions/Register.h"

#include "missions/T_Text.h"
#include "missions/TriggerScript.h"

namespace bt {
void registerMissionComponents(TypeRegistry& types) {
  types.add<TriggerScript>("TriggerScript");
  types.add<T_Text>("T_Text");
}
}  // namespace bt
