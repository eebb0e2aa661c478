/*
 * Enters the three ad components in the type registry, each under its class name.
 */
#include "ads/Register.h"

#include "ads/AdvertManager.h"
#include "ads/Analytics.h"
#include "ads/ConsentController.h"

namespace bt {
void registerAdsComponents(TypeRegistry& types) {
  types.add<AdvertManager>("AdvertManager");
  types.add<ConsentController>("ConsentController");
  types.add<Analytics>("Analytics");
}
}  // namespace bt
