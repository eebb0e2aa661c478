/*
 * Registers the level's component types with the type registry, each under a string equal to its
 * class name.
 */
#include "level/Register.h"

#include "level/Awards.h"
#include "level/BarNumber.h"
#include "level/Captions.h"
#include "level/CLProgress.h"
#include "level/ControlHints.h"
#include "level/DeviceWording.h"
#include "level/GameManager.h"
#include "level/IntroCameras.h"
#include "level/Journal.h"
#include "level/JungleClock.h"
#include "level/JungleLife.h"
#include "level/MapGround.h"
#include "level/MapMarker.h"
#include "level/Objectives.h"
#include "level/NamingCard.h"

namespace bt {
// A new level component needs its header included above and a line here. The names are plain
// strings, so renaming a class leaves its registered name as it was until the string is changed
// too; whatever refers to a component by name depends on that string. The calls don't use each
// other's results.
void registerLevelComponents(TypeRegistry& types) {
  types.add<CLProgress>("CLProgress");
  types.add<GameManager>("GameManager");
  types.add<LastCamera>("LastCamera");
  types.add<FirstSceneCameraOnOf>("FirstSceneCameraOnOf");
  types.add<BarNumber>("BarNumber");
  types.add<Captions>("Captions");
  types.add<MapGround>("MapGround");
  types.add<MapMarker>("MapMarker");
  types.add<ControlHints>("ControlHints");
  types.add<DeviceWording>("DeviceWording");
  types.add<LevelObjectives>("LevelObjectives");
  types.add<JournalWatch>("JournalWatch");
  types.add<AwardToast>("AwardToast");
  types.add<NamingCard>("NamingCard");
  types.add<JungleClock>("JungleClock");
  types.add<LevelSky>("LevelSky");
  types.add<RainShelter>("RainShelter");
  types.add<JungleLife>("JungleLife");
}
}  // namespace bt
