#pragma once
// Picks the active player character and its model when the game scene starts:
// the first entry of Player is the one shown; in levels 11 to 13 (the kid's
// levels) the second model replaces the usual one and the player components
// that play clips are pointed at it. Sits on the GameManager's object.
//
// It also dresses the character in the skin chosen in the shop: "goto_player"
// when that skin is owned (its key in SkinKeys holds 1), else skin 0, so a
// skin only browsed in the shop, or one that was never bought, is not worn.
//
// Start it before the player character's components (put the GameManager's
// object earlier in the scene) so that PlayerAnimationC sets the run clip's
// speed on the model that will be shown.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/Material.h"

namespace bt {

class PlayerActive : public Component {
 public:
  std::vector<Ref<Transform>> Player;       // only the first is ever shown
  Ref<Transform> activeplayer;              // Player[0] once started
  std::vector<Ref<Transform>> PlayerModel;  // 0: usual model, 1: the kid's levels
  std::vector<Material> PlayerMaterial;     // read by nothing
  int ID = 0;                               // "Level" as read at start
  // The skins as the shop sells them, by index, and the shared material they go on.
  std::vector<Texture> SkinTextures;
  std::vector<std::string> SkinKeys;
  Material SkinMaterial;
  int Skin = 0;  // the skin worn, decided at start

  // The skin to wear: `chosen` when it is in range and its key holds 1, else 0.
  static int wornSkin(int chosen, const std::vector<std::string>& keys, PrefStore& prefs);

  [[nodiscard]] Ref<Transform> ActivePlayer() const { return activeplayer; }

  static void reflect(Reflector<PlayerActive>& r);

 protected:
  void start() override;
};

}  // namespace bt
