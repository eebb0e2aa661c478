/*
 * Adds the mission component classes to the TypeRegistry passed in, each under a string spelled
 * like its class. A new mission component needs its header and an add line here. TutorialMemory is
 * absent because tutorial_enable.cpp creates that one directly in code.
 */
#include "missions/Register.h"

#include "missions/GuideTrail.h"

#include "missions/ActionPrompt.h"
#include "missions/DirectionCheckpoint.h"
#include "missions/FreeFinds.h"
#include "missions/FreeRoam.h"
#include "missions/IntoCave.h"
#include "missions/QuestGame.h"
#include "missions/T_Text.h"
#include "missions/TriggerScript.h"
#include "missions/tutorial_enable.h"

namespace bt {
void registerMissionComponents(TypeRegistry& types) {
  types.add<DirectionCheckpoint>("DirectionCheckpoint");
  types.add<ActionPrompt>("ActionPrompt");
  types.add<TriggerScript>("TriggerScript");
  types.add<NavMeshMove>("NavMeshMove");
  types.add<FootPrint_Instan>("FootPrint_Instan");
  types.add<T_Text>("T_Text");
  types.add<QuestGame>("QuestGame");
  types.add<IntoCave>("IntoCave");
  types.add<tutorial_enable>("tutorial_enable");
  types.add<FreeRoam>("FreeRoam");
  types.add<FreeFinds>("FreeFinds");
}
}  // namespace bt
