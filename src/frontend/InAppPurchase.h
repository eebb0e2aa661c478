#pragma once
// The character selection shop: browse the skins on their stands, buy one with
// coins, or play with an owned one (after the ad-wait panel) into the level
// selection. Ownership is the skin's key in `PlayerKey` holding 1.

#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/scene/Material.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

class InAppPurchase : public Component {
 public:
  static InAppPurchase* Instance;
  Ref<Camera> MainCamera;
  Ref<Canvas> MainCanvas;
  Ref<GameObject> MainPlayer;
  std::vector<Texture> Playertextures;
  std::vector<Material> PlayerMaterials;
  std::vector<Ref<Transform>> ps;  // stands; the first child of each is its camera point
  Ref<GameObject> next_btn;
  Ref<GameObject> prev_btn;
  Ref<GameObject> Price_image;
  std::vector<Ref<GameObject>> CameraPoint;
  AudioClip ButtonSound;
  std::vector<std::string> PlayerKey;
  int CurrentObject = 0;
  std::vector<int> TexturePrice;
  std::string WhatType = "Null";
  Ref<Text> PriceText;
  Ref<Text> TotalCoinsText;
  Ref<Button> UnlockButton;
  Ref<Button> PlayButton;
  Ref<GameObject> not_coin_canvas;
  std::vector<std::string> Anim;
  AudioClip Duck_sound;
  Ref<GameObject> imagefade;
  // Scene buttons pass an index into this list to ShowTarget / HideTarget
  // (a binding carries an integer, not an object).
  std::vector<Ref<GameObject>> Targets;
  // Marks the shown stand: "Selected" (the skin the levels use), "Owned", or its price.
  Ref<Text> StandState;
  Ref<GameObject> StandPlate;  // the backing of StandState, shown with it

  void NextButton();
  void BackButton();
  void f_UnlockButton();
  void f_PlayButton();
  void TexturePlayer();
  void Reset();
  void ShowTarget(GameObject* Target);
  void HideTarget(GameObject* Target);
  void ButtonClickSound();

  int skinCount() const { return int(Playertextures.size()); }

  static void reflect(Reflector<InAppPurchase>& r);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void present(int i);
  void showPrice(int i);
  bool owned(int i);
  // The skin the levels dress the rabbit in: "goto_player" when owned, else 0.
  int chosenSkin();
  void markStand(int i);
  void showCoins(int coins);
  void showTargetAt(int index);
  void hideTargetAt(int index);
  Routine fadeOut();
};

}  // namespace bt
