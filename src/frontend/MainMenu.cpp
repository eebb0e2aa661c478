/*
 * Drives the main menu's buttons, its dialogs and the back key. reflect registers the fields and
 * actions by name, and start readies the banner and the consent button. Opening a dialog shows its
 * canvas and switches off the main canvas group; closing it undoes both, so the two steps must
 * stay paired. The back key is handled in update, which closes what is open in a fixed order and
 * asks about quitting only once its checks find nothing else. The settings open through a
 * callback, handed to the ad-wait panel when there is one.
 */
#include "frontend/MainMenu.h"

#include "frontend/FamilyPage.h"

#include "ads/AdvertManager.h"
#include "ads/ConsentController.h"
#include "boot/AdLoad.h"
#include "frontend/AudioSettings.h"
#include "frontend/AwardsPage.h"
#include "frontend/Common.h"
#include "frontend/DailyReward.h"
#include "frontend/JournalPage.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"
#include "platform/system/LinkOpener.h"

namespace bt {

using frontend::setShown;
using frontend::shownInScene;

namespace {
// Null when no advert manager exists, so callers test it before use.
AdvertManager* ads() { return AdvertManager::instance.get(); }
}  // namespace

MainMenu* MainMenu::Instance = nullptr;

void MainMenu::reflect(Reflector<MainMenu>& r) {
  r.field("MainCanvas", &MainMenu::MainCanvas)
      .field("ExitCanvas", &MainMenu::ExitCanvas)
      .field("SettingCanvas", &MainMenu::SettingCanvas)
      .field("playButton", &MainMenu::playButton)
      .field("LoadingAfterMenu", &MainMenu::LoadingAfterMenu)
      .field("ButonClick", &MainMenu::ButonClick)
      .field("MainPanel", &MainMenu::MainPanel)
      .field("NotAvailablePopup", &MainMenu::NotAvailablePopup)
      .field("reward_panle", &MainMenu::reward_panle)
      .field("reward_collectpanle", &MainMenu::reward_collectpanle)
      .field("Backgroundmusic", &MainMenu::Backgroundmusic)
      .field("music_b", &MainMenu::music_b)
      .field("sound_b", &MainMenu::sound_b)
      .field("ManageConsent_btn", &MainMenu::ManageConsent_btn)
      .op("PlayLevel", &MainMenu::PlayLevel)
      .op("f_SkinPanel", &MainMenu::f_SkinPanel)
      .op("Reset", &MainMenu::Reset)
      .op("ShowExitCanvas", &MainMenu::ShowExitCanvas)
      .op("NOExit", &MainMenu::NOExit)
      .op("YesExit", &MainMenu::YesExit)
      .op("ShowSettingCanvas", &MainMenu::ShowSettingCanvas)
      .op("setting_confirm", &MainMenu::setting_confirm)
      .op("RateUS", &MainMenu::RateUS)
      .op("More", &MainMenu::More)
      .op("Notavailablepopup", &MainMenu::Notavailablepopup)
      .op("ButtonClickSound", &MainMenu::ButtonClickSound);
}

void MainMenu::awake() { Instance = this; }

void MainMenu::onDestroy() {
  // A newer menu may have taken Instance in its awake already; only the menu still recorded there
  // clears it.
  if (Instance == this) Instance = nullptr;
}

void MainMenu::start() {
  world().setTimeScale(1.0f);
  if (auto* a = ads()) a->ShowSmallBanner();
  Button* consent = ManageConsent_btn.get();
  if (!consent) return;
  // Off until consent is known to be complete, so the button stays dead without a manager or a
  // controller.
  consent->interactable = false;
  AdvertManager* a = ads();
  ConsentController* controller = a ? a->gameObject().getComponent<ConsentController>() : nullptr;
  // Decided once per visit: the form is either reachable for this user or not.
  if (controller && controller->UserConsent_Complete) {
    consent->interactable = true;
    // The listener holds a Ref rather than the raw pointer, so a click after the controller is
    // gone finds null and does nothing.
    Ref<ConsentController> c = controller->ref<ConsentController>();
    consentListener_ = consent->addListener([c] {
      if (ConsentController* cc = c.get()) cc->OpenPrivacyOptions();
    });
  }
}

void MainMenu::update() {
  const auto* input = world().service<InputKit>();
  // The press, not the held key: one press backs out of one thing.
  if (!input || !input->GetKeyDown(Key::Escape)) return;
  // Back out of the exit question or the settings, as their No and OK do.
  if (shownInScene(ExitCanvas)) {
    NOExit();
    return;
  }
  if (shownInScene(SettingCanvas)) {
    setting_confirm();
    return;
  }
  // A reward panel on show swallows the back key: nothing closes, and the exit question does not
  // open over it.
  if (shownInScene(reward_panle) || shownInScene(reward_collectpanle)) return;
  // The awards and the journal close as their Close does.
  for (PagedCards* page : std::initializer_list<PagedCards*>{world().findObjectOfType<AwardsPage>(),
                                                             world().findObjectOfType<JournalPage>()}) {
    if (page && page->shown()) {
      page->Close();
      return;
    }
  }
  if (auto* family = world().findObjectOfType<FamilyPage>()) {
    family->Back();
    return;
  }
  // The reward panel is as good as up while its wait runs: it would open over the dialog.
  if (const auto* reward = world().findObjectOfType<DailyReward>(); reward && reward->waiting()) return;
  ShowExitCanvas();
}

// Switches the group on the main canvas, so the buttons under a dialog take no presses while it is
// up. Without a canvas or a group it does nothing.
void MainMenu::setMainInteractable(bool on) {
  if (Canvas* c = MainCanvas.get()) {
    if (auto* group = c->gameObject().getComponent<CanvasGroup>()) group->interactable = on;
  }
}

void MainMenu::ButtonClickSound() { frontend::playIfSoundOn(*this, ButonClick, 0.5f); }

// Only shows the loading object; the scene change is not made here.
void MainMenu::PlayLevel() {
  ButtonClickSound();
  setShown(LoadingAfterMenu, true);
}

void MainMenu::f_SkinPanel() { world().loadScene("InAppPurchase"); }

// Wipes the whole preference store, so settings such as volumes and key bindings go along with the
// progress.
void MainMenu::Reset() {
  ButtonClickSound();
  prefsOf(world()).deleteAll();
}

void MainMenu::ShowExitCanvas() {
  ButtonClickSound();
  setShown(ExitCanvas, true);
  setMainInteractable(false);
  if (auto* a = ads()) a->ShowSettingBanner();
}

// Undoes ShowExitCanvas in full: the banner, the canvas and the main group. The back key comes
// here too.
void MainMenu::NOExit() {
  ButtonClickSound();
  if (auto* a = ads()) a->HideSettingBanner();
  setShown(ExitCanvas, false);
  setMainInteractable(true);
}

void MainMenu::YesExit() {
  ButtonClickSound();
  world().requestQuit();
}

void MainMenu::ShowSettingCanvas() {
  ButtonClickSound();
  // The panel may run the callback later, when this menu may be gone, so it holds a Ref and checks
  // it instead of capturing this.
  Ref<MainMenu> self = ref<MainMenu>();
  auto complete = [self] {
    MainMenu* menu = self.get();
    if (!menu) return;
    // The music object gets this menu's two sound buttons before the settings show.
    if (GameObject* bg = menu->Backgroundmusic.get()) {
      if (auto* music = bg->getComponent<MusicOn>()) {
        music->Music_b = menu->music_b;
        music->Sounds_b = menu->sound_b;
      }
    }
    setShown(menu->SettingCanvas, true);
    menu->setMainInteractable(false);
  };
  if (AdLoad* panel = AdLoad::Instance()) {
    panel->ShowPanel(complete, false);
  } else {
    complete();  // no ad-wait panel reached this scene: open at once
  }
}

void MainMenu::setting_confirm() {
  ButtonClickSound();
  setShown(SettingCanvas, false);
  setMainInteractable(true);
}

void MainMenu::openLink(const char* address) {
  if (auto* opener = world().service<LinkOpener>()) {
    opener->open(address);
  } else {
    log::warning(std::string("no link handler for ") + address);
  }
}

void MainMenu::RateUS() {
  ButtonClickSound();
  openLink(RateLink);
}

void MainMenu::More() {
  ButtonClickSound();
  openLink(MoreLink);
}

// Hides the popup rather than showing it.
void MainMenu::Notavailablepopup() { setShown(NotAvailablePopup, false); }

void MenuManager::reflect(Reflector<MenuManager>& r) { r.field("MainCanvas", &MenuManager::MainCanvas); }

void MenuManager::start() {
  setShown(MainCanvas, true);
  prefsOf(world()).setInt(keys::Loading, 1);
}

}  // namespace bt
