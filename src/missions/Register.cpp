#include "missions/Register.h"

#include "missions/DirectionCheckpoint.h"
#include "missions/T_Text.h"
#include "missions/TriggerScript.h"

namespace bt {
void registerMissionComponents(TypeRegistry& types) {
  types.add<DirectionCheckpoint>("DirectionCheckpoint");
  types.add<TriggerScript>("TriggerScript");
  types.add<T_Text>("T_Text");
}
}  // namespace bt
