#pragma once
// Every screen and panel of the game, opened as a person gets to them: the
// scene loaded, what it opens by itself answered, a level played up to the
// moment the rabbit is in the player's hands, then each panel shown in turn.
// The screen test judges each one through the UI tree; the contact-sheet tool
// photographs each one with the real renderer. Both drive a scene's screens
// with ScreenWalk, one call per frame, before the frame's step.

#include <ostream>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/UiSystem.h"

namespace bt::test {

struct Screen {
  const char* name;            // as the caption and the fault lines say it
  const char* panel = nullptr; // switched on (with its parents) for this screen; null: the scene as it stands
  const char* show = nullptr;  // an inner part of the panel shown in place of ...
  const char* hide = nullptr;  // ... this one (in the panel, or else anywhere)
  const char* with = nullptr;  // shown with the panel by the game, beside it (the veil over the menu)
};

struct SceneScreens {
  const char* scene;
  std::vector<Screen> screens;
  int mode = 0;               // 0 story, 1 free roam
  bool play = false;          // wait for the rabbit's controls, closing the task
  const char* answer = nullptr;  // tapped when shown: closes what the scene opens by itself
  int settle = 60;            // frames before the first screen
  int level = 0;              // the story level played
};

// For gtest's messages.
inline void PrintTo(const SceneScreens& s, std::ostream* os) { *os << s.screens.front().name; }

inline const std::vector<SceneScreens>& allScreens() {
  static const std::vector<SceneScreens> list = {
      {"splash", {{"splash"}}, 0, false, nullptr, 20},
      {"Loading", {{"loading"}}, 0, false, nullptr, 10},
      {"MainMenu",
       {{"main menu"},
        {"daily reward", "RewardsPanel", nullptr, nullptr, "BlackPanel"},
        {"collected", "RewardCollectedPanel", nullptr, nullptr, "BlackPanel"},
        {"settings (menu)", "SettingCanvas"},
        {"options (menu)", "SettingCanvas", "OptionsCard", "SettingCanvasCard"},
        {"controls (menu)", "SettingCanvas", "ControlsCard", "SettingCanvasCard"},
        {"video not available (menu)", "NotAvailablePopup"},
        {"exit question", "ExitCanvas"},
        {"awards", "AwardsPanel"},
        {"journal", "JournalPanel"},
        {"family", "FamilyPage"},
        {"naming (menu)", "MenuNamingBox"}},
       0,
       false,
       "RewardsLater"},
      {"InAppPurchase",
       {{"shop"},
        {"shop: not enough coins", "NotCoinCanvas"},
        {"offer", "GetCoinsPopup"},
        {"shop: video not available", "NotAvailPopup"},
        {"shop: collected", "CollectedPopup"}}},
      {"LevelSelector", {{"mode select"}, {"level selection", "LevelPanel", nullptr, "ModePanel"}}},
      {"MainScene",
       {{"in-level HUD"},
        {"info", "InfoBox"},
        {"pause", "PauseBox"},
        {"settings (level)", "SettingBox"},
        {"options (level)", "SettingBox", "OptionsCard", "SettingBoxCard"},
        {"controls (level)", "SettingBox", "ControlsCard", "SettingBoxCard"},
        {"skip question", "SkipBox"},
        {"success", "SuccessBox"},
        {"failure", "FailedBox"},
        {"mode", "ModeBox"},
        {"rate", "RateBox"},
        {"rate: feedback", "RateBox", "FeedbackPanel", "StarPanel"},
        {"video not available (level)", "VideoNotAvailable"},
        {"tutorial", "TutorialPanel"},
        {"naming", "NamingBox"}},
       0,
       true},
      {"MainScene", {{"free-roam tally"}}, 1, true},
      // Levels whose enemies range far: their marks must stay on the map.
      {"MainScene", {{"in-level HUD, level 6"}}, 0, true, nullptr, 60, 6},
      {"MainScene", {{"in-level HUD, level 14"}}, 0, true, nullptr, 60, 14},
  };
  return list;
}

// Prefs a scene's screens start from: free roam open, the first level's stars
// earned (the level buttons show both kinds of star) and a journal entry found.
inline void prepareScreens(PrefStore& prefs, const SceneScreens& s) {
  prefs.setInt(keys::Level, s.level);
  prefs.setInt(keys::ModeLock, 1);
  prefs.setInt(keys::Mode, s.mode);
  prefs.setInt(std::string(keys::StarsPrefix) + "0", 7);
  prefs.setInt(std::string(keys::JournalPrefix) + "rabbit", 1);
}

class ScreenWalk {
 public:
  static constexpr int kShowFrames = 20;  // a panel's slide and the layout's fit are over by then

  explicit ScreenWalk(const SceneScreens& s) : s_(s) {}

  // One frame of the walk: the index of the screen that the frame just drawn
  // shows, ready to be judged or photographed, or -1. The screen stays open
  // until the next call.
  int frame(World& world, UiSystem& ui) {
    if (index_ < 0) {
      settle(world, ui);
      return -1;
    }
    if (returned_) {
      close();
      ++index_;
      shown_ = 0;
      returned_ = false;
    }
    if (done()) return -1;
    if (shown_ == 0) open(world);
    if (++shown_ <= kShowFrames) return -1;
    returned_ = true;
    return index_;
  }
  // The panel object of the screen now open, or null for a whole scene.
  GameObject* panel(World& world) const {
    if (index_ < 0 || done()) return nullptr;
    const char* name = s_.screens[std::size_t(index_)].panel;
    return name ? find(world, name) : nullptr;
  }
  bool done() const { return index_ >= int(s_.screens.size()); }
  const char* waitingFor() const { return index_ < 0 ? "the scene to settle" : "its screens"; }

 private:
  static GameObject* find(World& world, const std::string& name, const char* under = nullptr) {
    for (GameObject* o : world.objects()) {
      if (o->name() != name) continue;
      if (!under) return o;
      for (Transform* t = o->transform().parent(); t; t = t->parent()) {
        if (t->gameObject().name() == under) return o;
      }
    }
    return nullptr;
  }
  static bool tapShown(World& world, UiSystem& ui, const char* name) {
    GameObject* o = find(world, name);
    return o && o->activeInHierarchy() && ui.tap(*o);
  }
  void reveal(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent()) {
      if (!t->gameObject().activeSelf()) {
        t->gameObject().setActive(true);
        switched_.push_back(&t->gameObject());
      }
    }
  }

  void settle(World& world, UiSystem& ui) {
    ++frames_;
    if (s_.answer && !answered_) answered_ = tapShown(world, ui, s_.answer);
    if (s_.play) {
      tapShown(world, ui, "InfoOK");
      const GameManager* gm = GameManager::Instance;
      if (!gm || !gm->playerControlsLive()) {
        live_ = -1;
        return;
      }
      if (live_ < 0) live_ = frames_;
      if (frames_ - live_ < 60) return;  // the map slid in
    }
    if (frames_ >= s_.settle) index_ = 0;
  }

  void open(World& world) {
    const Screen& sc = s_.screens[std::size_t(index_)];
    if (!sc.panel) return;
    if (GameObject* root = find(world, sc.panel)) reveal(*root);
    if (sc.with) {
      if (GameObject* o = find(world, sc.with)) reveal(*o);
    }
    if (sc.show) {
      if (GameObject* o = find(world, sc.show, sc.panel)) reveal(*o);
    }
    if (sc.hide) {
      GameObject* o = find(world, sc.hide, sc.panel);
      if (!o) o = find(world, sc.hide);
      if (o && o->activeSelf()) {
        o->setActive(false);
        hidden_.push_back(o);
      }
    }
  }
  void close() {
    for (GameObject* o : hidden_) o->setActive(true);
    for (auto it = switched_.rbegin(); it != switched_.rend(); ++it) (*it)->setActive(false);
    hidden_.clear();
    switched_.clear();
  }

  const SceneScreens& s_;
  int index_ = -1;  // -1 while settling
  int shown_ = 0;
  int frames_ = 0;
  int live_ = -1;
  bool answered_ = false;
  bool returned_ = false;
  std::vector<GameObject*> switched_, hidden_;
};

}  // namespace bt::test
