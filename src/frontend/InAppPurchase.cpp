/*
 * Runs the skin shop around one index, CurrentObject, which picks the matching entry from parallel
 * lists of textures, stands, animations, keys and prices. NextButton() and BackButton() move the
 * index and call present(), which redraws the rabbit, price and buttons, while update() eases the
 * camera to the current stand. f_UnlockButton() spends coins on the skin, and f_PlayButton() makes
 * it the chosen one and leaves for the level selection. Coins, ownership and the chosen skin are
 * kept in the store, but the rabbit's material is shared, so onDestroy() puts the chosen texture
 * back.
 */
#include "frontend/InAppPurchase.h"

#include <algorithm>

#include "ads/AdvertManager.h"
#include "boot/AdLoad.h"
#include "frontend/Common.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"
#include "platform/world/Animation.h"

namespace bt {

using frontend::setShown;

namespace {
// Looked up at each use and tested by the callers, so the shop also works with no advert manager.
AdvertManager* ads() { return AdvertManager::instance.get(); }
constexpr float kFadeSeconds = 0.6f;
}  // namespace

InAppPurchase* InAppPurchase::Instance = nullptr;

// The op names ShowTarget and HideTarget lead to showTargetAt and hideTargetAt, the forms taking
// an index, not to the methods of the same name.
void InAppPurchase::reflect(Reflector<InAppPurchase>& r) {
  r.field("MainCamera", &InAppPurchase::MainCamera)
      .field("MainCanvas", &InAppPurchase::MainCanvas)
      .field("MainPlayer", &InAppPurchase::MainPlayer)
      .field("Playertextures", &InAppPurchase::Playertextures)
      .field("PlayerMaterials", &InAppPurchase::PlayerMaterials)
      .field("ps", &InAppPurchase::ps)
      .field("next_btn", &InAppPurchase::next_btn)
      .field("prev_btn", &InAppPurchase::prev_btn)
      .field("Price_image", &InAppPurchase::Price_image)
      .field("CameraPoint", &InAppPurchase::CameraPoint)
      .field("ButtonSound", &InAppPurchase::ButtonSound)
      .field("PlayerKey", &InAppPurchase::PlayerKey)
      .field("CurrentObject", &InAppPurchase::CurrentObject)
      .field("TexturePrice", &InAppPurchase::TexturePrice)
      .field("WhatType", &InAppPurchase::WhatType)
      .field("PriceText", &InAppPurchase::PriceText)
      .field("TotalCoinsText", &InAppPurchase::TotalCoinsText)
      .field("UnlockButton", &InAppPurchase::UnlockButton)
      .field("PlayButton", &InAppPurchase::PlayButton)
      .field("not_coin_canvas", &InAppPurchase::not_coin_canvas)
      .field("Anim", &InAppPurchase::Anim)
      .field("Duck_sound", &InAppPurchase::Duck_sound)
      .field("imagefade", &InAppPurchase::imagefade)
      .field("Targets", &InAppPurchase::Targets)
      .field("StandState", &InAppPurchase::StandState)
      .field("StandPlate", &InAppPurchase::StandPlate)
      .op("NextButton", &InAppPurchase::NextButton)
      .op("BackButton", &InAppPurchase::BackButton)
      .op("f_UnlockButton", &InAppPurchase::f_UnlockButton)
      .op("f_PlayButton", &InAppPurchase::f_PlayButton)
      .op("TexturePlayer", &InAppPurchase::TexturePlayer)
      .op("Reset", &InAppPurchase::Reset)
      .op("ShowTarget", &InAppPurchase::showTargetAt)
      .op("HideTarget", &InAppPurchase::hideTargetAt)
      .op("ButtonClickSound", &InAppPurchase::ButtonClickSound);
}

void InAppPurchase::awake() {
  setShown(imagefade, true);
  Instance = this;
}

void InAppPurchase::onDestroy() {
  // Another shop may have put itself in Instance during its awake(); clearing only our own pointer
  // keeps that one.
  if (Instance == this) Instance = nullptr;
  // The material is shared with the levels: a skin only browsed here, or not
  // bought, must not be worn there, however the shop is left.
  const auto chosen = std::size_t(chosenSkin());
  if (!PlayerMaterials.empty() && chosen < Playertextures.size()) PlayerMaterials[0].setMainTexture(Playertextures[chosen]);
}

int InAppPurchase::chosenSkin() {
  const int g = prefsOf(world()).getInt(keys::GotoPlayer);
  // Skin 0 is the fallback for a missing, out-of-range or unowned choice, so the result is 0 even
  // when there are no skins; callers still test it against their list.
  return g > 0 && g < skinCount() && owned(g) ? g : 0;
}

void InAppPurchase::markStand(int i) {
  // A rabbit still to buy shows its price on the price plate alone, so the state plate gives way to it.
  const bool have = owned(i);
  setShown(StandPlate, have);
  Text* t = StandState.get();
  if (!t) return;
  if (have) {
    t->text = i == chosenSkin() ? "Selected" : "Owned";
  } else if (i >= 0 && std::size_t(i) < TexturePrice.size()) {
    t->text = std::to_string(TexturePrice[std::size_t(i)]) + " coins";
  }
}

void InAppPurchase::start() {
  PrefStore& prefs = prefsOf(world());
  // The cast also guards against negatives: -1 becomes a huge value and fails each size test
  // below.
  const auto cur = std::size_t(CurrentObject);
  if (!PlayerMaterials.empty() && cur < Playertextures.size()) PlayerMaterials[0].setMainTexture(Playertextures[cur]);
  if (GameObject* p = MainPlayer.get(); p && cur < ps.size() && ps[cur]) p->transform().setPosition(ps[cur]->position());
  showCoins(prefs.getInt(keys::TotalMoney));
  setShown(MainPlayer, true);
  showPrice(0);
  // The first skin is free: its key is written at each start. This has to come before markStand,
  // which on a new store would otherwise show skin 0 with a price.
  if (!PlayerKey.empty()) prefs.setInt(PlayerKey[0], 1);
  setShown(UnlockButton, false);
  WhatType = "Texture";
  markStand(CurrentObject);
  if (imagefade) StartCoroutine(fadeOut());
}

Routine InAppPurchase::fadeOut() {
  // The fade image only covers the first moment of the shop; it fades and goes.
  float t = 0.0f;
  while (t < kFadeSeconds) {
    if (GameObject* f = imagefade.get()) {
      // Alpha falls in a straight line, so 0.3 s into the 0.6 s it is 0.5. It need not reach
      // exactly 0, as the object is switched off after the loop.
      if (auto* img = f->getComponent<Image>()) img->color.a = 1.0f - t / kFadeSeconds;
    }
    co_await NextFrame{};
    // Unscaled time lets the fade finish even if the game's time scale is 0.
    t += world().time().unscaledDeltaTime;
  }
  setShown(imagefade, false);
}

void InAppPurchase::update() {
  const auto cur = std::size_t(CurrentObject);
  if (Camera* cam = MainCamera.get(); cam && cur < ps.size() && ps[cur]) {
    if (Transform* point = ps[cur]->child(0)) {
      // Each frame covers a share of the distance left: at 60 frames a second about 0.033 of it,
      // so the camera slows as it arrives. The clamp stops a frame longer than half a second from
      // overshooting.
      const float f = std::clamp(2.0f * world().deltaTime(), 0.0f, 1.0f);
      Transform& t = cam->transform();
      t.setPosition(t.position() + (point->position() - t.position()) * f);
    }
  }
  // skinCount() is a signed int, so an empty list gives -1 here instead of wrapping.
  setShown(next_btn, CurrentObject != skinCount() - 1);
  if (CurrentObject != 0) {
    setShown(prev_btn, true);
  } else {
    setShown(prev_btn, false);
    // Repeated each frame because start() leaves the price image as the scene set it. For the
    // other skins present() and f_UnlockButton() decide.
    setShown(Price_image, false);
  }
  const auto* input = world().service<InputKit>();
  if (input && input->GetKey(Key::Escape)) world().loadScene("MainMenu");
}

void InAppPurchase::ButtonClickSound() { frontend::playIfSoundOn(*this, ButtonSound, 0.5f); }

// The sounds play even at the last skin, where the index stays put.
void InAppPurchase::NextButton() {
  ButtonClickSound();
  frontend::playIfSoundOn(*this, Duck_sound, 1.0f);
  if (CurrentObject < skinCount() - 1) {
    ++CurrentObject;
    present(CurrentObject);
  }
}

void InAppPurchase::BackButton() {
  ButtonClickSound();
  frontend::playIfSoundOn(*this, Duck_sound, 1.0f);
  if (CurrentObject > 0) {
    --CurrentObject;
    present(CurrentObject);
  }
}

bool InAppPurchase::owned(int i) {
  // An index outside PlayerKey counts as not owned, and so does any stored value other than 1.
  return i >= 0 && std::size_t(i) < PlayerKey.size() && prefsOf(world()).getInt(PlayerKey[std::size_t(i)]) == 1;
}

void InAppPurchase::showPrice(int i) {
  if (Text* t = PriceText.get(); t && i >= 0 && std::size_t(i) < TexturePrice.size()) {
    t->text = std::to_string(TexturePrice[std::size_t(i)]);
  }
}

void InAppPurchase::showCoins(int coins) {
  if (Text* t = TotalCoinsText.get()) t->text = std::to_string(coins);
}

void InAppPurchase::present(int i) {
  const auto idx = std::size_t(i);
  if (GameObject* p = MainPlayer.get()) {
    if (idx < ps.size() && ps[idx]) p->transform().setPosition(ps[idx]->position());
    if (idx < Anim.size()) {
      if (auto* anim = p->getComponentInChildren<Animation>()) anim->CrossFade(Anim[idx]);
    }
  }
  // This dresses the shared material before the skin is bought; onDestroy() undoes it for skins
  // that were not chosen.
  if (!PlayerMaterials.empty() && idx < Playertextures.size()) PlayerMaterials[0].setMainTexture(Playertextures[idx]);
  setShown(Price_image, true);
  showPrice(i);
  const bool have = owned(i);
  setShown(Price_image, !have);
  setShown(UnlockButton, !have);
  setShown(PlayButton, have);
  // Runs after the buttons are set and reads the store again, so the plate tells the chosen skin
  // from one merely owned.
  markStand(i);
}

// Redraws the buttons, price and plate for the current skin without moving the rabbit or changing
// its texture.
void InAppPurchase::TexturePlayer() {
  const bool have = owned(CurrentObject);
  setShown(UnlockButton, !have);
  setShown(PlayButton, have);
  showPrice(CurrentObject);
  markStand(CurrentObject);
}

void InAppPurchase::f_UnlockButton() {
  const auto idx = std::size_t(CurrentObject);
  // Both lists are indexed below, so a skin missing from either one cannot be bought.
  if (idx >= TexturePrice.size() || idx >= PlayerKey.size()) {
    log::error("shop: skin " + std::to_string(CurrentObject) + " has no price or key");
    return;
  }
  const int price = TexturePrice[idx];
  PrefStore& prefs = prefsOf(world());
  const int coins = prefs.getInt(keys::TotalMoney);
  // A price equal to the coins held is accepted: 1000 coins and a price of 1000 leave 0.
  if (coins < price) {
    setShown(not_coin_canvas, true);
    return;
  }
  // The skin and its price in one commit: a kill never keeps both the skin and the coins.
  prefs.setInts({{PlayerKey[idx], 1}, {keys::TotalMoney, coins - price}});
  // The purchase is stored but GotoPlayer is not touched; the skin becomes the chosen one only
  // through f_PlayButton().
  setShown(UnlockButton, false);
  setShown(PlayButton, true);
  showCoins(coins - price);
  setShown(Price_image, false);
  markStand(CurrentObject);
}

void InAppPurchase::f_PlayButton() {
  ButtonClickSound();
  if (auto* a = ads()) {
    a->ShowInterstitial();
    a->ShowSettingBanner();
  }
  Ref<InAppPurchase> self = ref<InAppPurchase>();
  // Runs at once or when the wait panel calls it, by which time the shop may be gone, hence the
  // Ref. It reads CurrentObject when it runs, not when the button was pressed.
  auto complete = [self] {
    InAppPurchase* shop = self.get();
    if (!shop) return;
    if (auto* a = ads()) a->HideSettingBanner();
    PrefStore& prefs = prefsOf(shop->world());
    if (std::size_t(shop->CurrentObject) < shop->PlayerKey.size()) {
      prefs.setInt(shop->PlayerKey[std::size_t(shop->CurrentObject)], 1);
    }
    // Must be stored before the scene changes, because onDestroy() reads it to pick the texture
    // left on the shared material.
    prefs.setInt(keys::GotoPlayer, shop->CurrentObject);
    shop->world().loadScene("LevelSelector");
  };
  // With no panel in place the step runs directly, so play never depends on it.
  if (AdLoad* panel = AdLoad::Instance()) {
    panel->ShowPanel(complete, true);
  } else {
    complete();
  }
}

void InAppPurchase::Reset() {
  // The skin keys and the chosen skin go too, so chosenSkin() falls back to 0 afterwards.
  PrefStore& prefs = prefsOf(world());
  // One commit: a kill halfway must not leave the wiped store without its coins.
  prefs.replaceAll({{keys::TotalMoney, 20000}});
  showCoins(prefs.getInt(keys::TotalMoney, 20000));
  world().loadScene("Inapp");
}

// The click sounds even for a null target, which is what showTargetAt passes for an index outside
// Targets.
void InAppPurchase::ShowTarget(GameObject* Target) {
  ButtonClickSound();
  if (Target) Target->setActive(true);
}

void InAppPurchase::HideTarget(GameObject* Target) {
  ButtonClickSound();
  if (Target) Target->setActive(false);
}

void InAppPurchase::showTargetAt(int index) {
  ShowTarget(index >= 0 && std::size_t(index) < Targets.size() ? Targets[std::size_t(index)].get() : nullptr);
}

void InAppPurchase::hideTargetAt(int index) {
  HideTarget(index >= 0 && std::size_t(index) < Targets.size() ? Targets[std::size_t(index)].get() : nullptr);
}

}  // namespace bt
