#include "frontend/Register.h"

#include "frontend/AudioSettings.h"
#include "frontend/SuccessBanner.h"

namespace bt {
void registerFrontendComponents(TypeRegistry& types) {
  types.add<MusicOn>("MusicOn");
  types.add<Setting_managment>("Setting_managment");
  types.add<SuccessBanner>("SuccessBanner");
}
}  // namespace bt
