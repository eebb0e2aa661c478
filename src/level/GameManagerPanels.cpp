#include "level/GameManager.h"

#include <utility>

#include "ads/AdvertManager.h"
#include "boot/AdLoad.h"
#include "level/CLProgress.h"
#include "level/GameManagerParts.h"
#include "level/PrefKeys.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/World.h"
#include "platform/scene/AudioSource.h"
#include "platform/system/LinkOpener.h"

namespace bt {

using namespace gm_detail;

// ---------------------------------------------------------------- panels

void GameManager::ButtonClickSound() {
  // The key holds 0 for on, and an absent key reads as 0, so clicks are heard until the player
  // turns sound off.
  if (!ButtonSound || prefsOf(world()).getInt(keys::Sound) != 0) return;
  if (auto* source = gameObject().getComponent<AudioSource>()) source->PlayOneShot(ButtonSound, 0.5f);
}

void GameManager::InfoOK() {
  controlGiven_ = true;
  world().setTimeScale(1.0f);
  ButtonClickSound();
  HideInfoBox();
  ShowCanvas();
  // Level 3 swaps only the first entry of each list; an empty list is passed over.
  if (ID == 3) {
    if (!OnObjectStartLevl.empty()) setActive(OnObjectStartLevl[0], true);
    if (!OffObjectStartLevl.empty()) setActive(OffObjectStartLevl[0], false);
  }
  // These two levels use their own camera range. The distance of 5 has to lie between the minimum
  // of 4 and the maximum of 12.
  if (ID == 11 || ID == 12) {
    if (Camera* cam = MainCamera.get()) {
      if (auto* follow = cam->gameObject().getComponent<FollowCamera>()) {
        follow->distance = 5.0f;
        follow->maxDistance = 12.0f;
        follow->minDistance = 4.0f;
        follow->targetHeight = 1.5f;
      }
    }
  }
}

void GameManager::HideInfoBox() { setObjectActive(InfoBox, false); }

void GameManager::Pause() {
  ButtonClickSound();
  if (auto* a = ads()) a->ShowSettingBanner();
  Ref<GameManager> self = ref<GameManager>();
  auto complete = [self] {
    GameManager* gm = self.get();
    if (!gm) return;
    gm->openPause();
    gm->HideCanvas();
    if (auto* a = ads()) a->ShowInterstitial();
  };
  if (AdLoad* panel = AdLoad::Instance()) {
    panel->ShowPanel(complete, false);
  } else {
    complete();  // no ad-wait panel in this scene: open at once
  }
}

// Counterpart of Pause: the banner, the box and the canvas all return to their state during play.
void GameManager::Resume() {
  world().setTimeScale(1.0f);
  if (auto* a = ads()) a->HideSettingBanner();
  ButtonClickSound();
  setObjectActive(PauseBox, false);
  ShowCanvas();
  world().setTimeScale(1.0f);
}

void GameManager::ShowSetting() {
  ButtonClickSound();
  Ref<GameManager> self = ref<GameManager>();
  auto complete = [self] {
    GameManager* gm = self.get();
    if (!gm) return;
    gm->HideCanvas();
    setObjectActive(gm->SettingBox, true);
    // Requested inside the callback, so the banner appears with the box; Pause asks for its banner
    // before the wait.
    if (auto* a = ads()) a->ShowSettingBanner();
  };
  if (AdLoad* panel = AdLoad::Instance()) {
    panel->ShowPanel(complete, false);
  } else {
    complete();
  }
}

void GameManager::openPause() {
  const bool skip = skipOffered();
  setActive(PauseSkip, skip);
  // Settings alone sits in the middle of its row; with the skip, on its left.
  if (GameObject* settings = PauseSettings.get()) {
    if (auto* rt = settings->getComponent<RectTransform>()) {
      const GameObject* other = PauseSkip.get();
      const auto* skipRect = other ? other->getComponent<RectTransform>() : nullptr;
      rt->anchoredPosition.x = skip && skipRect ? -skipRect->anchoredPosition.x : 0.0f;
    }
  }
  setObjectActive(PauseBox, true);
}

void GameManager::SettingsFromPause() {
  ButtonClickSound();
  setObjectActive(PauseBox, false);
  settingsFromPause_ = true;
  setObjectActive(SettingBox, true);
}

void GameManager::SkipFromPause() {
  ButtonClickSound();
  if (auto* a = ads()) a->HideSettingBanner();
  setObjectActive(PauseBox, false);
  SkipWindow();
}

void GameManager::ConfirmSetting() {
  if (std::exchange(settingsFromPause_, false)) {
    ButtonClickSound();
    setObjectActive(SettingBox, false);
    openPause();
    return;
  }
  if (auto* a = ads()) a->HideSettingBanner();
  setObjectActive(SettingBox, false);
  world().setTimeScale(1.0f);
  ButtonClickSound();
  ShowCanvas();
  world().setTimeScale(1.0f);
}

void GameManager::Home() {
  ButtonClickSound();
  world().loadScene("splash");
}

void GameManager::Restart() {
  ButtonClickSound();
  world().loadScene("MainScene");
}

void GameManager::SuccessRestart() {
  ButtonClickSound();
  if (auto* a = ads()) a->ShowInterstitial();
  // The progress call comes before the reload is requested and takes ID - 1, so ID 4 passes 3.
  // Without a CLProgress beside this component the scene still reloads.
  if (auto* p = gameObject().getComponent<CLProgress>()) p->UpdateLevel(key, ID - 1);
  world().loadScene("MainScene");
}

void GameManager::RateUs() {
  ButtonClickSound();
  if (auto* opener = world().service<LinkOpener>()) opener->open(kStoreLink);
}

void GameManager::NoRate() { ButtonClickSound(); }
void GameManager::DialogueCheck() { ButtonClickSound(); }
void GameManager::NotAvilableOff() {
  setObjectActive(VideoNotAvailPopup, false);
  if (skipAsked_) skipDeclined();
}
void GameManager::FadeImageFalse() { setObjectActive(FadeImage, false); }

void GameManager::TutorialFun(int) {
  ButtonClickSound();
  setActive(TutorialPanel, false);
  prefsOf(world()).setInt(keys::Tutorial, 1);
  world().setTimeScale(1.0f);
}

}  // namespace bt
