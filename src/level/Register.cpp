#include "level/Register.h"

#include "level/BarNumber.h"
#include "level/CLProgress.h"
#include "level/ControlHints.h"
#include "level/DeviceWording.h"
#include "level/GameManager.h"
#include "level/IntroCameras.h"
#include "level/JungleClock.h"
#include "level/JungleLife.h"
#include "level/MapGround.h"
#include "level/MapMarker.h"

namespace bt {
void registerLevelComponents(TypeRegistry& types) {
  types.add<CLProgress>("CLProgress");
  types.add<GameManager>("GameManager");
  types.add<LastCamera>("LastCamera");
  types.add<FirstSceneCameraOnOf>("FirstSceneCameraOnOf");
  types.add<BarNumber>("BarNumber");
  types.add<MapGround>("MapGround");
  types.add<MapMarker>("MapMarker");
  types.add<ControlHints>("ControlHints");
  types.add<DeviceWording>("DeviceWording");
  types.add<JungleClock>("JungleClock");
  types.add<LevelSky>("LevelSky");
  types.add<JungleLife>("JungleLife");
}
}  // namespace bt
