/*
 * At scene start, reads the stored level and skin choice, puts the skin on the shared material,
 * leaves one character of Player active and hands it to the GameManager. In levels 11 to 13 it
 * goes on to swap the model and redirect that character's components. The skin comes first because
 * the model swap ends in early returns.
 */
#include "player/PlayerActive.h"

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerInputControllerC.h"

namespace bt {

void PlayerActive::reflect(Reflector<PlayerActive>& r) {
  r.field("Player", &PlayerActive::Player)
      .field("activeplayer", &PlayerActive::activeplayer)
      .field("PlayerModel", &PlayerActive::PlayerModel)
      .field("PlayerMaterial", &PlayerActive::PlayerMaterial)
      .field("ID", &PlayerActive::ID)
      .field("SkinTextures", &PlayerActive::SkinTextures)
      .field("SkinKeys", &PlayerActive::SkinKeys)
      .field("SkinMaterial", &PlayerActive::SkinMaterial);
}

int PlayerActive::wornSkin(int chosen, const std::vector<std::string>& keys, PrefStore& prefs) {
  // Index 0 returns before any key is read, so the first skin needs no ownership record. With four
  // keys, a stored 5 also gives 0 instead of reading past the end.
  if (chosen <= 0 || std::size_t(chosen) >= keys.size()) return 0;
  return prefs.getInt(keys[std::size_t(chosen)]) == 1 ? chosen : 0;
}

void PlayerActive::start() {
  PrefStore& prefs = prefsOf(world());
  ID = prefs.getInt(keys::Level);
  Skin = wornSkin(prefs.getInt(keys::GotoPlayer), SkinKeys, prefs);
  // Skin was checked against SkinKeys only. SkinTextures is a separate list and may be shorter;
  // the material then keeps its texture.
  if (SkinMaterial && std::size_t(Skin) < SkinTextures.size()) SkinMaterial.setMainTexture(SkinTextures[std::size_t(Skin)]);
  for (const auto& p : Player) {
    if (Transform* t = p.get()) t->gameObject().setActive(false);
  }
  Transform* first = Player.empty() ? nullptr : Player.front().get();
  if (first) first->gameObject().setActive(true);
  activeplayer = Player.empty() ? Ref<Transform>() : Player.front();
  if (auto* gm = gameObject().getComponent<GameManager>()) gm->setActiveCharacter(activeplayer);

  // The kid's levels; the free level follows the stored level too.
  if (ID < 11 || ID > 13 || PlayerModel.size() < 2) return;
  if (Transform* usual = PlayerModel[0].get()) usual->gameObject().setActive(false);
  Transform* kid = PlayerModel[1].get();
  if (!kid) return;
  kid->gameObject().setActive(true);
  if (!first) return;
  const Ref<GameObject> model = kid->gameObject().ref();
  // Each component holds its own mainModel, so both need the write.
  if (auto* c = first->gameObject().getComponent<PlayerInputControllerC>()) c->mainModel = model;
  if (auto* c = first->gameObject().getComponent<PlayerAnimationC>()) c->mainModel = model;
}

}  // namespace bt
