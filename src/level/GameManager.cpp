#include "level/GameManager.h"

#include <cmath>

#include "ads/AdvertManager.h"
#include "level/CLProgress.h"
#include "level/Family.h"
#include "level/GameManagerParts.h"
#include "level/Objectives.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/services/AnalyticsService.h"
#include "platform/ui/Button.h"

namespace bt {

GameManager* GameManager::Instance = nullptr;

namespace {
// Indexed by level ID, so the order matters and the size must match the 0 to 14 check in
// LoadLevel(). Dropping a text without shrinking both would leave a null pointer, which a
// std::string cannot be assigned from.
const char* const kInfoTexts[15] = {
    "Eat food and understand controls for better experience.",
    "Learn how to protect yourself.",
    "Collect some food and drink water.",
    "A Rabit is in Danger! Protect her and make her your partner.",
    "Follow the checkpoints and take your partner at Home.",
    "Collect and take food back to your home.",
    "Your Kids are born now protect them from enemies.",
    "Take your kids with you show them how to collect food and survive.",
    "Teach your kid how to survive in jungle.",
    "Find Enemies and kill them before they attack on you.",
    "Take your family with you collect some food and water.",
    "Its time for your kid to have some fun.",
    "Some chickens would be good for your hunt.",
    "Pick some food and show to your parents.",
    "Find Enemies and kill them before they attack on you",
};
}  // namespace

using namespace gm_detail;

void GameManager::reflect(Reflector<GameManager>& r) {
  r.field("ID", &GameManager::ID)
      .field("TimeCount", &GameManager::TimeCount)
      .field("StartScene", &GameManager::StartScene)
      .field("TimeBool", &GameManager::TimeBool)
      .field("Levels", &GameManager::Levels)
      .field("Freelevel", &GameManager::Freelevel)
      .field("PlayerSpawnPosition", &GameManager::PlayerSpawnPosition)
      .field("CfppButtons", &GameManager::CfppButtons)
      .field("OnObjectStartLevl", &GameManager::OnObjectStartLevl)
      .field("OffObjectStartLevl", &GameManager::OffObjectStartLevl)
      .field("Player", &GameManager::Player)
      .field("Mate", &GameManager::Mate)
      .field("Joystick", &GameManager::Joystick)
      .field("HealthBar", &GameManager::HealthBar)
      .field("MainCamera", &GameManager::MainCamera)
      .field("FirstCamCutScene", &GameManager::FirstCamCutScene)
      .field("SuccessBox", &GameManager::SuccessBox)
      .field("FailedBox", &GameManager::FailedBox)
      .field("PauseBox", &GameManager::PauseBox)
      .field("SettingBox", &GameManager::SettingBox)
      .field("ModeBox", &GameManager::ModeBox)
      .field("SkipBox", &GameManager::SkipBox)
      .field("SkipButton", &GameManager::SkipButton)
      .field("PauseSettings", &GameManager::PauseSettings)
      .field("PauseSkip", &GameManager::PauseSkip)
      .field("RateBox", &GameManager::RateBox)
      .field("InfoBox", &GameManager::InfoBox)
      .field("MiniMap", &GameManager::MiniMap)
      .field("FadeImage", &GameManager::FadeImage)
      .field("VideoNotAvailPopup", &GameManager::VideoNotAvailPopup)
      .field("BannerImage", &GameManager::BannerImage)
      .field("RCCCanvas", &GameManager::RCCCanvas)
      .field("ButonsCanvas", &GameManager::ButonsCanvas)
      .field("TimerText", &GameManager::TimerText)
      .field("HudCanvases", &GameManager::HudCanvases)
      .field("TutorialCanvas", &GameManager::TutorialCanvas)
      .field("TutorialPanel", &GameManager::TutorialPanel)
      .field("Naming", &GameManager::Naming)
      .field("InfoString", &GameManager::InfoString)
      .field("ButtonSound", &GameManager::ButtonSound)
      .field("CutSceneCam", &GameManager::CutSceneCam)
      .field("CutSceneNo", &GameManager::CutSceneNo);
  r.op("HideCanvas", &GameManager::HideCanvas)
      .op("ShowCanvas", &GameManager::ShowCanvas)
      .op("HideGameGUI", &GameManager::HideGameGUI)
      .op("ShowGameGUI", &GameManager::ShowGameGUI)
      .op("OffPlayerCanvas", &GameManager::OffPlayerCanvas)
      .op("PlayerPosiTion", &GameManager::PlayerPosiTion)
      .op("LoadLevel", &GameManager::LoadLevel)
      .op("LevelComplete", &GameManager::LevelComplete)
      .op("LevelUP", &GameManager::LevelUP)
      .op("ShowSuccessBox", &GameManager::ShowSuccessBox)
      .op("Completepop", &GameManager::Completepop)
      .op("WinBanner", &GameManager::WinBanner)
      .op("Adds", &GameManager::Adds)
      .op("ShowFailedBox", &GameManager::ShowFailedBox)
      .op("FailedBox1", &GameManager::FailedBox1)
      .op("SuccessNext", &GameManager::SuccessNext)
      .op("Freemode", &GameManager::Freemode)
      .op("ButtonClickSound", &GameManager::ButtonClickSound)
      .op("InfoOK", &GameManager::InfoOK)
      .op("HideInfoBox", &GameManager::HideInfoBox)
      .op("Pause", &GameManager::Pause)
      .op("Resume", &GameManager::Resume)
      .op("ShowSetting", &GameManager::ShowSetting)
      .op("ConfirmSetting", &GameManager::ConfirmSetting)
      .op("SettingsFromPause", &GameManager::SettingsFromPause)
      .op("SkipFromPause", &GameManager::SkipFromPause)
      .op("Home", &GameManager::Home)
      .op("Restart", &GameManager::Restart)
      .op("SuccessRestart", &GameManager::SuccessRestart)
      .op("SkipWindow", &GameManager::SkipWindow)
      .op("SkipYes", &GameManager::SkipYes)
      .op("SkipNO", &GameManager::SkipNO)
      .op("RateUs", &GameManager::RateUs)
      .op("NoRate", &GameManager::NoRate)
      .op("DialogueCheck", &GameManager::DialogueCheck)
      .op("NotAvilableOff", &GameManager::NotAvilableOff)
      .op("FadeImageFalse", &GameManager::FadeImageFalse)
      .op("TutorialFun", &GameManager::TutorialFun)
      .op("f_StartCutScene", &GameManager::f_StartCutScene)
      .op("ShowInfoBox", &GameManager::ShowInfoBox)
      .op("OnFiestCamera", &GameManager::OnFiestCamera)
      .op("AfterFirstCamera", &GameManager::AfterFirstCamera)
      .op("OnSuccessCam", &GameManager::OnSuccessCam)
      .op("OffSuccessCam", &GameManager::OffSuccessCam);
}

// ---------------------------------------------------------------- setup

void GameManager::awake() {
  Instance = this;
  // The scene's first frame is drawn before any start: the HUD must be off already.
  applyHudVisibility();
  // From the scene's first frame on: nothing steers before the level hands over control.
  if (auto* kit = world().service<InputKit>()) {
    Ref<GameManager> self = ref<GameManager>();
    kit->setGameplayGate(this, [self] {
      const GameManager* gm = self.get();
      return gm && !gm->playerControlsLive();
    });
  }
}

void GameManager::onDestroy() {
  // Cleared only if it still points here, so that a manager which has since taken Instance over is
  // not wiped out by the old one's end.
  if (Instance == this) Instance = nullptr;
  if (auto* kit = world().service<InputKit>()) kit->clearGameplayGate(this);
  if (auto* a = ads()) a->HideSuccessBanner();
}

void GameManager::start() {
  PrefStore& prefs = prefsOf(world());
  world().setTimeScale(1.0f);
  ID = prefs.getInt(key);
  // Logged before the mode is looked at: free mode carries the stored level.
  logAnalytics(world(), AnalyticsService::EventLevelStart, ID);
  if (prefs.getInt(keys::Mode) == 1) {
    if (Transform* p = Player.get()) {
      if (Component* health = componentNamed(p->gameObject(), "PlayerHealthBehaviour")) {
        health->callOperation("SetFreeLevelHealth");
      }
    }
    setActive(Freelevel, true);
    ID = 15;
    InfoString = "This your free level enjoy as much as you can.";
  } else {
    for (const auto& level : Levels) setActive(level, false);
    PlayerPosiTion();
    LoadLevel();
  }
  readLostBefore();
  T_Score = prefs.getInt(keys::TotalMoney);
  f_StartCutScene();
  HideCanvas();
}

void GameManager::PlayerPosiTion() {
  const int n = ID;
  if (n < 0 || n > 14) return;
  // A spawn list shorter than the level count gives null here, and the player then stays where the
  // scene put it.
  Transform* spawn = std::size_t(n) < PlayerSpawnPosition.size() ? PlayerSpawnPosition[std::size_t(n)].get() : nullptr;
  if (Transform* p = Player.get(); p && spawn) {
    p->setPosition(spawn->position());
    p->setRotation(spawn->rotation());
  }
  // In these levels the mate is switched on and set 2 units off in both x and z, so it does not
  // stand inside the player: a spawn at (10, 0, 5) puts it at (12, 0, 7).
  const bool mateLevel = n == 4 || n == 7 || n == 8 || n == 9 || n == 10 || n == 14;
  if (mateLevel && spawn) {
    if (Transform* m = Mate.get()) {
      m->gameObject().setActive(true);
      m->setPosition(spawn->position() + Vec3(2.0f, 0.0f, 2.0f));
    }
  }
  // Level 9 has the mate present but not following, so its follow component is disabled after it
  // has been placed.
  if (n == 9) {
    if (Transform* m = Mate.get()) {
      if (Component* follow = componentNamed(m->gameObject(), "PlayerFollow")) follow->setEnabled(false);
    }
  }
}

void GameManager::LoadLevel() {
  const int n = ID;
  if (n < 0 || n > 14) return;
  if (std::size_t(n) < Levels.size()) setActive(Levels[std::size_t(n)], true);
  InfoString = kInfoTexts[n];
  if (n == 1 || n == 3 || n == 6 || n == 9) setActive(HealthBar, true);
}

// ---------------------------------------------------------------- controls

void GameManager::HideCanvas() {
  setObjectActive(ButonsCanvas, false);
  setActive(Joystick, false);
  for (std::size_t i = 0; i < 2 && i < CfppButtons.size(); ++i) setActive(CfppButtons[i], false);
  applyHudVisibility();
}

void GameManager::ShowCanvas() {
  setObjectActive(ButonsCanvas, true);
  Transform* p = Player.get();
  if (p && p->gameObject().activeSelf()) {
    setActive(Joystick, true);
    for (std::size_t i = 0; i < 2 && i < CfppButtons.size(); ++i) setActive(CfppButtons[i], true);
  }
  // At once, not at the frame's end: the buttons take a press in the frame they come back.
  applyHudVisibility();
}

void GameManager::HideGameGUI() { setActive(Joystick, false); }
void GameManager::ShowGameGUI() { setActive(Joystick, true); }

void GameManager::OffPlayerCanvas() {
  Transform* p = Player.get();
  if (!p) return;
  // The indicator is reached by position: second child of the player, then first child twice.
  // Reordering those children in the scene makes this hide the wrong object or find nothing.
  if (Transform* indicator = p->child(1)) {
    indicator->gameObject().setActive(false);
    if (Transform* first = indicator->child(0)) {
      if (Transform* inner = first->child(0)) {
        if (auto* img = inner->gameObject().getComponent<Image>()) img->setFillAmount(0.0f);
      }
    }
  }
}

bool GameManager::playing() const {
  if (StartScene || !controlGiven_ || failing_ || world().timeScale() == 0.0f) return false;
  // The success view and the end panels hide the in-game buttons.
  const Canvas* hud = ButonsCanvas.get();
  if (hud && !hud->gameObject().activeInHierarchy()) return false;
  return !panelUp();
}

bool GameManager::panelUp() const {
  auto up = [](const auto& ref) {
    const auto* c = ref.get();
    return c && c->gameObject().activeInHierarchy();
  };
  auto shown = [](const Ref<GameObject>& ref) { return ref.get() && ref->activeInHierarchy(); };
  return up(InfoBox) || up(PauseBox) || up(SettingBox) || up(SuccessBox) || up(FailedBox) || up(ModeBox) ||
         up(SkipBox) || up(VideoNotAvailPopup) || shown(TutorialPanel) || shown(RateBox) || up(Naming);
}

bool GameManager::playerControlsLive() const {
  if (!playing()) return false;
  const GameObject* stick = Joystick.get();
  return !stick || stick->activeInHierarchy();  // hidden, e.g. while eating
}

// Passing null withdraws the offer. The button is kept as a Ref, so one destroyed in the meantime
// reads as null when the key is pressed.
void GameManager::offerAction(Button* button) { offeredAction_ = button ? button->ref<Button>() : Ref<Button>(); }

bool GameManager::pressOfferedAction() {
  Button* b = offeredAction_.get();
  // An offer can outlast its button's visibility, so it is checked at the moment of the press;
  // false tells the caller that the press was not used.
  if (!b || !b->gameObject().activeInHierarchy() || !b->isInteractable()) return false;
  return b->click();
}

// ---------------------------------------------------------------- per frame

void GameManager::update() {
  auto* input = world().service<InputKit>();
  if (input && input->GetKeyDown(Key::Escape) && !StartScene) {
    // Escape backs out of the settings, goes back to play from the pause panel,
    // and dismisses the info panel as its OK does (its only answer). It pauses
    // only while the player is playing: over an end panel, a dialog or a cut
    // scene a pause panel would open hidden or stacked on another.
    auto shown = [](const Ref<Image>& box) { return box.get() && box->gameObject().activeInHierarchy(); };
    if (shown(SettingBox)) ConfirmSetting();
    else if (shown(PauseBox)) Resume();
    else if (shown(InfoBox)) InfoOK();
    else if (playing()) openPause();
  }
  // The N shortcut reads the device keyboard itself, not the touch controls; while names are typed an N is a letter.
  const bool typing = Naming.get() && Naming->isOpen();
  if (const auto* device = world().service<const DeviceInput>(); device && device->keys.held(Key::N) && !typing) {
    world().loadScene("LevelSelector");
  }
  if (StartScene) flightStep();
  if (playing()) playSeconds_ += world().deltaTime();
  setActive(SkipButton, skipOffered());
  if (TimeBool) {
    if (TimeCount <= 0.0f) {
      TimeBool = false;
      if (Transform* p = Player.get()) p->gameObject().setTag("Untagged");
      startSuccessSequence();
    }
    TimeCount -= world().deltaTime();
    if (Text* t = TimerText.get()) t->text = std::to_string(int(std::nearbyint(TimeCount)));
  }
}

// ---------------------------------------------------------------- outcome

void GameManager::startSuccessSequence() {
  // The sequence belongs to the missions, which build on this controller: it is
  // reached by name on the companion, not by its type.
  if (Component* success = componentNamed(gameObject(), "TriggerScript")) success->callOperation("StayinParking");
}

void GameManager::LevelComplete() { LevelUP(); }

void GameManager::LevelUP() {
  logAnalytics(world(), AnalyticsService::EventLevelUp, ID);
  // Won: a replay of this level is no retry (it rides on the level's own write).
  if (prefsOf(world()).getInt(keys::LostLevel) != 0) prefsOf(world()).holdInt(keys::LostLevel, 0);
  // The coins go with the level whether or not a panel has shown them yet: the
  // rating dialog may stay open past this write, or the game end on it.
  holdWinRewards();
  if (auto* p = gameObject().getComponent<CLProgress>()) p->UpdateLevel(key, ID);
  progressWritten_ = true;
  setSuccessButtonsInteractable(true);
}

void GameManager::holdWinRewards() {
  if (rewardsHeld_) return;
  rewardsHeld_ = true;
  PrefStore& prefs = prefsOf(world());
  if (ID == 14) prefs.holdInt(keys::ModeLock, 1);
  if (skipped_) return;  // a skip is bought with an ad: no coins, no stars
  int stars = 0;
  if (auto* objectives = gameObject().getComponent<LevelObjectives>()) stars = objectives->holdWin(prefs, playSeconds_);
  prefs.holdInt(keys::TotalMoney, addSaturated(addSaturated(T_Score, stars::kWinCoins), stars));
  const family::WinCounts together = family::winWrites(prefs, ID);
  for (int i = 0; i < together.count; ++i) prefs.holdInt(together.writes[i].key, together.writes[i].value);
}

void GameManager::setSuccessButtonsInteractable(bool on) {
  // The panels that follow a win hold their buttons until the win is stored.
  for (Image* box : {SuccessBox.get(), ModeBox.get()}) {
    if (!box) continue;
    for (Button* b : box->gameObject().getComponentsInChildren<Button>(true)) b->interactable = on;
  }
}

bool GameManager::askFamilyNames() {
  NamingCard* card = Naming.get();
  if (!card) return false;
  if (card->isOpen()) return true;
  PrefStore& prefs = prefsOf(world());
  std::vector<family::Member> who;
  const char* asked = nullptr;
  if (ID == family::kMateJoinsLevel && prefs.getInt(keys::FamilyNamedMate) != 1) {
    who = {family::Member::Mate};
    asked = keys::FamilyNamedMate;
  } else if (ID == family::kKidsBornLevel && prefs.getInt(keys::FamilyNamedKids) != 1) {
    who = {family::Member::Kid0, family::Member::Kid1};
    asked = keys::FamilyNamedKids;
  } else {
    return false;
  }
  HideCanvas();
  card->open(std::move(who), [self = ref<GameManager>(), asked] {
    GameManager* gm = self.get();
    if (!gm) return;
    prefsOf(gm->world()).setInt(asked, 1);
    // A moment later, so the Return that kept the names does not also press the success panel's button.
    gm->Invoke("ShowSuccessBox", 0.2f);
  });
  return true;
}

void GameManager::ShowSuccessBox() {
  if (askFamilyNames()) return;
  const bool ratingLevel = ID >= 0 && ID <= 14 && ((0x4210 >> ID) & 1) != 0;
  if (ratingLevel && prefsOf(world()).getInt(keys::Rated) != 1) {
    setActive(RateBox, true);
    return;
  }
  Completepop();
}

void GameManager::Completepop() {
  // Until the level itself is written the win's keys are held, so they reach
  // the disk in the progress write's commit and a kill never pays without the
  // level; shown here, they are paid once, whichever comes first.
  if (auto* a = ads()) a->HideSmallBanner();
  setObjectActive(ID == 14 ? ModeBox : SuccessBox, true);
  if (!progressWritten_) setSuccessButtonsInteractable(false);
  setObjectActive(BannerImage, true);
  Invoke("WinBanner", 0.5f);
  Invoke("Adds", 1.0f);
  HideCanvas();
  holdWinRewards();
}

void GameManager::WinBanner() {
  if (auto* a = ads()) a->ShowSuccessBanner();
}

void GameManager::Adds() {
  if (auto* a = ads()) a->Add1();
}

void GameManager::ShowFailedBox() {
  // From the loss on, nothing is played: the panel is on its way.
  failing_ = true;
  noteLoss();
  Invoke("FailedBox1", 3.0f);
}

void GameManager::FailedBox1() {
  setObjectActive(FailedBox, true);
  HideCanvas();
}

void GameManager::SuccessNext() { world().loadScene("Loading"); }

void GameManager::Freemode() {
  // Stored before the scene change, because start() reads Mode to choose between free mode and the
  // story levels.
  prefsOf(world()).setInt(keys::Mode, 1);
  world().loadScene("Loading");
}

}  // namespace bt
