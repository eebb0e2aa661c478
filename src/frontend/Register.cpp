/*
 * Enters the menu-side component classes in the type registry the caller passes in, each under a
 * text name, and keeps no state of its own.
 */
#include "frontend/Register.h"

#include "frontend/AudioSettings.h"
#include "frontend/AwardsPage.h"
#include "frontend/SuccessBanner.h"
#include "frontend/DailyReward.h"
#include "frontend/FamilyPage.h"
#include "frontend/InAppPurchase.h"
#include "frontend/JournalPage.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/MenuHelpers.h"
#include "frontend/OptionsSettings.h"
#include "frontend/RotateCamera.h"
#include "frontend/WatchVideo.h"

namespace bt {
// Each string repeats its class name letter for letter, but the compiler does not tie the two:
// renaming a class leaves its registered name as it was.
void registerFrontendComponents(TypeRegistry& types) {
  types.add<MusicOn>("MusicOn");
  types.add<Setting_managment>("Setting_managment");
  types.add<SuccessBanner>("SuccessBanner");
  types.add<MainMenu>("MainMenu");
  types.add<MenuManager>("MenuManager");
  types.add<modeselection>("modeselection");
  types.add<CLManager>("CLManager");
  types.add<InAppPurchase>("InAppPurchase");
  types.add<DailyReward>("DailyReward");
  types.add<WatchVideo>("WatchVideo");
  // Declared in WatchVideo.h beside WatchVideo, so that one include serves both lines.
  types.add<RateUs>("RateUs");
  types.add<RotateCamera>("RotateCamera");
  types.add<SceneButton>("SceneButton");
  types.add<PanelSwitch>("PanelSwitch");
  types.add<AwardsPage>("AwardsPage");
  types.add<JournalPage>("JournalPage");
  types.add<OptionsPage>("OptionsPage");
  types.add<FamilyPage>("FamilyPage");
}
}  // namespace bt
