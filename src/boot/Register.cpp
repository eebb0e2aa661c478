/*
 * Registers the boot components with the type registry, each under a string equal to its class
 * name. The string is separate from the class, so renaming a class in code does not change it.
 */
#include "boot/Register.h"

#include "boot/AdLoad.h"
#include "boot/CheckActiveLoading.h"
#include "boot/GameLoad.h"
#include "boot/ImageFiller.h"
#include "boot/LoadingBeforeMenu.h"
#include "boot/LoadingScript.h"
#include "boot/timer/TimersManager.h"

namespace bt {
void registerBootComponents(TypeRegistry& types) {
  types.add<TimersManager>("TimersManager");
  types.add<AdLoad>("AdLoad");
  types.add<GameLoad>("GameLoad");
  types.add<LoadingBeforeMenu>("LoadingBeforeMenu");
  types.add<LoadingScript>("LoadingScript");
  types.add<CheckActiveLoading>("CheckActiveLoading");
  types.add<ImageFiller>("ImageFiller");
}
}  // namespace bt
