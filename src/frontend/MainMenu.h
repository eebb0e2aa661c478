#pragma once
// The main menu: play, the character shop, settings behind the ad-wait panel,
// the exit dialog (also on the back key), store links and the progress wipe.
// MenuManager switches the main canvas on when the menu starts.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

class MainMenu : public Component {
 public:
  static MainMenu* Instance;
  Ref<Canvas> MainCanvas;  // carries the canvas group the dialogs switch
  Ref<Image> ExitCanvas;
  Ref<Image> SettingCanvas;
  Ref<GameObject> playButton;
  Ref<GameObject> LoadingAfterMenu;
  AudioClip ButonClick;
  Ref<Image> MainPanel;
  Ref<Image> NotAvailablePopup;
  Ref<GameObject> reward_panle;
  Ref<GameObject> reward_collectpanle;
  Ref<GameObject> Backgroundmusic;
  Ref<Button> music_b;
  Ref<Button> sound_b;
  Ref<Button> ManageConsent_btn;

  static constexpr const char* RateLink = "market://details?id=com.pellwick.burrowtide";
  static constexpr const char* MoreLink = "market://search?q=pub:Pellwick";

  void PlayLevel();
  void f_SkinPanel();
  void Reset();
  void ShowExitCanvas();
  void NOExit();
  void YesExit();
  void ShowSettingCanvas();
  void setting_confirm();
  void RateUS();
  void More();
  void Notavailablepopup();
  void ButtonClickSound();

  static void reflect(Reflector<MainMenu>& r);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void setMainInteractable(bool on);
  void openLink(const char* address);
  int consentListener_ = 0;
};

class MenuManager : public Component {
 public:
  Ref<GameObject> MainCanvas;

  static void reflect(Reflector<MenuManager>& r);

 protected:
  void start() override;
};

}  // namespace bt
