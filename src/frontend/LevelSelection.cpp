/*
 * Leads the player from the choice of mode to a level. In modeselection, freemode() stores mode 1
 * and loads the next scene directly, while fmailymode() stores mode 0 and swaps to the level
 * panel, after the wait panel if there is one. CLManager draws that panel from SavedLevel, the
 * highest open level counted from 0, and LevelSelect() stores the pick before loading. Both
 * classes work on the same store, so reset() affects both.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>

#include "ads/AdvertManager.h"
#include "boot/AdLoad.h"
#include "frontend/Common.h"
#include "level/Objectives.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"

namespace bt {

namespace {
AdvertManager* ads() { return AdvertManager::instance.get(); }
}  // namespace

void modeselection::reflect(Reflector<modeselection>& r) {
  r.field("FAmilymode", &modeselection::FAmilymode)
      .field("Freemode", &modeselection::Freemode)
      .field("lockimage", &modeselection::lockimage)
      .field("levelselection", &modeselection::levelselection)
      .field("modeslection", &modeselection::modeslection)
      .field("storyProgress", &modeselection::storyProgress)
      .field("storyArt", &modeselection::storyArt)
      .field("levelIcons", &modeselection::levelIcons)
      .op("fmailymode", &modeselection::fmailymode)
      .op("freemode", &modeselection::freemode)
      .op("ShowAd", &modeselection::ShowAd);
}

std::string modeselection::progressText(int savedLevel, int levels) {
  // Also keeps the clamp below valid, as its upper bound must not be under 1.
  if (levels <= 0) return "";
  // Levels are stored from 0 and shown from 1: with 20 levels a saved 0 reads "Level 1 of 20", and
  // a saved 20 stays at "Level 20 of 20".
  const int shown = std::clamp(savedLevel + 1, 1, levels);
  return "Level " + std::to_string(shown) + " of " + std::to_string(levels);
}

void modeselection::start() {
  const int saved = prefsOf(world()).getInt(keys::SavedLevel);
  if (Text* t = storyProgress.get()) t->text = progressText(saved, int(levelIcons.size()));
  if (Image* art = storyArt.get(); art && !levelIcons.empty()) {
    // The last picture stays up once the saved level has passed the end of the list.
    art->sprite = levelIcons[std::size_t(std::clamp(saved, 0, int(levelIcons.size()) - 1))];
  }
  // Free mode opens only when ModeLock holds 1; otherwise the lock and button stay as the scene
  // set them.
  if (prefsOf(world()).getInt(keys::ModeLock) != 1) return;
  frontend::setShown(lockimage, false);
  if (Button* b = Freemode.get()) b->interactable = true;
}

void modeselection::fmailymode() {
  if (auto* a = ads()) a->ShowSettingBanner();
  Ref<modeselection> self = ref<modeselection>();
  // The mode is stored here and not at the tap, so it stays unchanged until the wait is over. The
  // Ref covers a scene left in the meantime.
  auto complete = [self] {
    modeselection* m = self.get();
    if (!m) return;
    if (auto* a = ads()) a->HideSettingBanner();
    frontend::setShown(m->modeslection, false);
    frontend::setShown(m->levelselection, true);
    prefsOf(m->world()).setInt(keys::Mode, 0);
  };
  if (AdLoad* panel = AdLoad::Instance()) {
    panel->ShowPanel(complete, false);
  } else {
    complete();
  }
}

void modeselection::freemode() {
  prefsOf(world()).setInt(keys::Mode, 1);
  world().loadScene("Loading");
}

void modeselection::ShowAd() {
  if (auto* a = ads()) a->ShowInterstitial();
}

void CLManager::reflect(Reflector<CLManager>& r) {
  r.field("levelID", &CLManager::levelID)
      .field("levelIcons", &CLManager::levelIcons)
      .field("lockImage", &CLManager::lockImage)
      .field("starOn", &CLManager::starOn)
      .field("starOff", &CLManager::starOff)
      .field("levelCanvas", &CLManager::levelCanvas)
      .field("lockedNotice", &CLManager::lockedNotice)
      .op("LevelSelect", &CLManager::LevelSelect)
      .op("reset", &CLManager::reset);
}

void CLManager::start() {
  PrefStore& prefs = prefsOf(world());
  const int saved = prefs.getInt(keys::SavedLevel);
  levelID = saved;
  GameObject* canvas = levelCanvas.get();
  if (!canvas) return;
  // The order of the canvas's children is the level order: child 0 is level 0.
  const auto& buttons = canvas->transform().children();
  for (int i = 0; i < int(buttons.size()); ++i) {
    Image* img = buttons[std::size_t(i)]->gameObject().getComponent<Image>();
    // With a saved 3, buttons 0 to 3 get their pictures and the rest the lock image.
    if (i <= saved) {
      if (img && std::size_t(i) < levelIcons.size()) img->sprite = levelIcons[std::size_t(i)];
      // While saved is 0 only button 0 comes this way, so this is written once.
      if (saved == 0) prefs.setInt(keys::Tutorial, 0);
    } else if (img) {
      img->sprite = lockImage;
    }
    showStars(buttons[std::size_t(i)]->gameObject(), stars::stored(prefs, i));
  }
}

void CLManager::showStars(GameObject& button, int mask) {
  // The button's own picture comes first; the stars are the images below it, in order.
  int k = 0;
  for (Image* star : button.getComponentsInChildren<Image>(true)) {
    const std::string& name = star->gameObject().name();
    // Accepts names whose last five characters are "Star" and one more, such as "Star1". The
    // length test comes first because size() - 5 would wrap on a shorter name.
    if (name.size() < 5 || name.compare(name.size() - 5, 4, "Star") != 0) continue;
    // Bit k belongs to the k-th star, so mask 5 lights the first and third. Other images do not
    // advance k and cannot shift the bits.
    star->sprite = (mask >> k) & 1 ? starOn : starOff;
    ++k;
  }
}

void CLManager::update() {
  // The notice is hidden once, in the frame the time runs out. Unscaled time keeps it counting at
  // a time scale of 0.
  if (noticeLeft_ > 0.0f) {
    noticeLeft_ -= world().time().unscaledDeltaTime;
    if (noticeLeft_ <= 0.0f) frontend::setShown(lockedNotice, false);
  }
  const auto* input = world().service<InputKit>();
  if (input && input->GetKey(Key::Escape)) world().loadScene("MainMenu");
}

void CLManager::LevelSelect(int selectedLevel) {
  if (auto* a = ads()) a->ShowInterstitial();
  PrefStore& prefs = prefsOf(world());
  // A negative index names no level; it would be stored and played as one.
  if (prefs.getInt(keys::SavedLevel) < selectedLevel || selectedLevel < 0) {
    log::info("Level is Locked");
    if (Text* t = lockedNotice.get(); t && selectedLevel > 0) {
      t->text = lockedText(selectedLevel);
      frontend::setShown(lockedNotice, true);
      // Tapping a locked level again starts the full time over.
      noticeLeft_ = kNoticeSeconds;
    }
    return;
  }
  prefs.setInt(levelKey, selectedLevel);
  world().loadScene("Loading");
}

void CLManager::reset() {
  // This clears the whole store, coins and skins included, not just the levels. Loading the scene
  // then lets start() draw from the empty store.
  prefsOf(world()).deleteAll();
  world().loadScene("LevelSelector");
}

}  // namespace bt
