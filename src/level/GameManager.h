#pragma once
// The controller of the game scene: level setup, the per-frame loop and the
// outcome, the in-level panels, the opening flight and the cameras.
//
// Reached through Instance. Its companions on the same object: an audio
// source (clicks), CLProgress, PlayerActive, TriggerScript, QuestGame. Those
// of the subsystems above this one (missions, player) are reached by name or
// report to it, never by their type.

#include <string>
#include <vector>

#include "level/NamingCard.h"
#include "level/StartCutScene.h"
#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

namespace bt {

class GameManager : public Component {
 public:
  static GameManager* Instance;

  int ID = 0;
  int T_Score = 0;
  float TimeCount = 30.0f;
  bool StartScene = false;
  bool TimeBool = false;
  std::vector<Ref<GameObject>> Levels;
  Ref<GameObject> Freelevel;
  std::vector<Ref<Transform>> PlayerSpawnPosition;
  std::vector<Ref<GameObject>> CfppButtons;
  std::vector<Ref<GameObject>> OnObjectStartLevl;
  std::vector<Ref<GameObject>> OffObjectStartLevl;
  Ref<Transform> Player;
  Ref<Transform> Mate;
  Ref<GameObject> Joystick;
  Ref<GameObject> HealthBar;
  Ref<Camera> MainCamera;
  Ref<Image> SuccessBox;
  Ref<Image> FailedBox;
  Ref<Image> PauseBox;
  Ref<Image> SettingBox;
  Ref<Image> ModeBox;
  Ref<Image> SkipBox;
  Ref<GameObject> SkipButton;  // on the HUD, shown only while skipping is offered
  // The pause panel's way to the settings and the skip: the held mouse can't press the HUD's.
  Ref<GameObject> PauseSettings;
  Ref<GameObject> PauseSkip;
  Ref<GameObject> RateBox;
  Ref<Image> InfoBox;
  Ref<Image> MiniMap;
  Ref<Image> FadeImage;
  Ref<Image> VideoNotAvailPopup;
  Ref<Image> BannerImage;
  Ref<Canvas> RCCCanvas;
  Ref<Canvas> ButonsCanvas;
  Ref<Text> TimerText;
  // The HUD's canvases (buttons, touch controls, map and health, hints): drawn only while the
  // player plays, see hudShown.
  std::vector<Ref<Canvas>> HudCanvases;
  Ref<Canvas> TutorialCanvas;
  Ref<GameObject> TutorialPanel;  // "How to play", shown once per level and run by its tutorial spot
  Ref<NamingCard> Naming;         // asks for the family's names before the success panel of their level
  std::string InfoString;
  AudioClip ButtonSound;
  Ref<Camera> CutSceneCam;
  std::vector<StartCutScene> CutSceneNo;

  // In-game controls.
  void HideCanvas();
  void ShowCanvas();
  void HideGameGUI();
  void ShowGameGUI();
  void OffPlayerCanvas();
  // Level setup.
  void PlayerPosiTion();
  void LoadLevel();
  // Outcome.
  void LevelComplete();
  void LevelUP();
  void ShowSuccessBox();
  void Completepop();
  void ShowFailedBox();
  void FailedBox1();
  void SuccessNext();
  void Freemode();
  // Panels.
  void ButtonClickSound();
  void InfoOK();
  void HideInfoBox();
  void Pause();
  void Resume();
  void ShowSetting();
  void ConfirmSetting();
  void SettingsFromPause();
  void SkipFromPause();
  // Shows the pause panel (Escape's way in), its skip button only while skipping is offered.
  void openPause();
  void Home();
  void Restart();
  void SuccessRestart();
  void SkipWindow();
  void SkipYes();
  void SkipNO();
  void RateUs();
  void NoRate();
  void DialogueCheck();
  void NotAvilableOff();
  void FadeImageFalse();
  void TutorialFun(int i);
  // Cameras.
  void f_StartCutScene();
  void ShowInfoBox();
  void OnFiestCamera();
  void AfterFirstCamera();
  void OnSuccessCam();
  void OffSuccessCam();

  // True once this scene's win has been written to the store (the success
  // panel's buttons wait for it, so a fast tap never loses a won level).
  bool progressWritten() const { return progressWritten_; }
  // True once the info panel's OK has handed the player control; until then no
  // creature may hurt the player or the family.
  bool controlGiven() const { return controlGiven_; }
  // Whether the player may steer now: the controls are shown and no cut
  // scene, panel or lock holds them. The input kit's gate asks this.
  bool playerControlsLive() const;
  // The HUD is off from the level's first frame until the opening flight is over and the task
  // panel answered, under every in-level panel (one treatment: hidden), and while the game has
  // the buttons switched off (a cut scene, the success camera).
  bool hudShown() const;
  // An in-level panel or dialog is up.
  bool panelUp() const;
  // Opens the naming card when this win brings a new member who has no name yet; true while it is open.
  bool askFamilyNames();
  // The level is being played: control was given, it is not lost, and no cut
  // scene, end panel, dialog or pause holds it (eating may still hold the
  // controls).
  bool playing() const;
  // The checkpoint the player stands in offers its action button here, so the
  // eat key (E, the pad's Y) presses it; pressOfferedAction() answers whether
  // a shown, pressable button took the press.
  void offerAction(Button* button);
  bool pressOfferedAction();
  // Skipping a story level is offered once the player has lost it before (a
  // retry) or has played it this long; never in free mode. Its price is a
  // rewarded ad watched to the end, and a skipped level pays no coins.
  static constexpr float SkipAfterPlaySeconds = 180.0f;
  bool skipOffered() const;
  // Game time played in this scene: not the opening flight, not behind a
  // panel, a pause or a dialog.
  float playSeconds() const { return playSeconds_; }
  // The character the player steers, told by PlayerActive once it has chosen;
  // the success camera rides on it.
  void setActiveCharacter(Ref<Transform> character);
  // That character (the player's rabbit until told otherwise).
  Transform* activeCharacter() const {
    Transform* c = activeCharacter_.get();
    return c ? c : Player.get();
  }

  static void reflect(Reflector<GameManager>& r);

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void applyHudVisibility();
  void WinBanner();
  void Adds();
  void flightStep();
  Routine infoBoxAfter(float seconds);
  void setSuccessButtonsInteractable(bool on);
  void startSuccessSequence();
  void holdWinRewards();
  void readLostBefore();
  void noteLoss();
  void skipAdWatched();
  void skipAdGone();
  void skipDeclined();
  Transform* successCamera() const;
  const StartCutScene* cutScene() const;

  std::string key = "Level";
  Ref<Camera> FirstCamCutScene;
  bool progressWritten_ = false;
  bool rewardsHeld_ = false;  // this win's coins (and free mode) are on their way to the store
  bool controlGiven_ = false;
  bool failing_ = false;  // a loss has scheduled the failure panel
  Ref<Button> offeredAction_;
  Ref<Transform> activeCharacter_;
  float playSeconds_ = 0.0f;
  bool lostBefore_ = false;  // this story level was lost before this try
  bool lossNoted_ = false;
  bool settingsFromPause_ = false;  // the settings go back to the pause panel
  bool skipAsked_ = false;   // Yes was answered; the ad or its popup is up
  bool skipped_ = false;     // won by a watched ad
  RoutineHandle infoWait_;
};

}  // namespace bt
