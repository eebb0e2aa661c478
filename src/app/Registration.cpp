// Every component type the scenes may name. Each area registers its own;
// add one line per area here.
#include "ads/Register.h"
#include "app/Game.h"
#include "boot/Register.h"
#include "creatures/Register.h"
#include "frontend/Register.h"
#include "level/Register.h"
#include "missions/Register.h"
#include "player/Register.h"
#include "platform/scene/WorldKit.h"
#include "platform/terrain/Scatter.h"
#include "platform/view/SceneRenderer.h"
#include "platform/world/WorldServices.h"

namespace bt {

void registerAllComponents(TypeRegistry& types) {
  registerUiComponents(types);
  registerBootComponents(types);
  registerAdsComponents(types);
  registerLevelComponents(types);
  registerMissionComponents(types);
  registerPlayerComponents(types);
  registerCreatureComponents(types);
  registerFrontendComponents(types);
  registerKitComponents(types);
  registerTerrainComponents(types);
  registerWorldComponents(types);
  types.add<Environment>("Environment");
}

}  // namespace bt
