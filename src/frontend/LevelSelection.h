#pragma once
// Mode and level selection: the mode panel (story or free mode) and the level
// panel, whose buttons open the levels up to "SavedLevel".

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace bt {

class modeselection : public Component {
 public:
  Ref<Button> FAmilymode;
  Ref<Button> Freemode;
  Ref<Image> lockimage;
  Ref<GameObject> levelselection;
  Ref<GameObject> modeslection;
  // The story card's progress line ("Level 4 of 15") and its picture, the next level's icon.
  Ref<Text> storyProgress;
  Ref<Image> storyArt;
  std::vector<Sprite> levelIcons;
  static std::string progressText(int savedLevel, int levels);

  void fmailymode();
  void freemode();
  void ShowAd();

  static void reflect(Reflector<modeselection>& r);

 protected:
  void start() override;
};

class CLManager : public Component {
 public:
  int levelID = 0;
  std::vector<Sprite> levelIcons;
  Sprite lockImage;
  Sprite starOn, starOff;  // the stars under each button: earned, not yet
  Ref<GameObject> levelCanvas;  // child i is the button of level i
  // A short notice telling why a locked level did not open; hidden again after kNoticeSeconds.
  Ref<Text> lockedNotice;
  static constexpr float kNoticeSeconds = 2.5f;
  // What it says for level index `level` (shown to the player as level + 1).
  static std::string lockedText(int level) { return "Win level " + std::to_string(level) + " to open this one"; }

  void LevelSelect(int selectedLevel);
  void reset();

  static void reflect(Reflector<CLManager>& r);

 protected:
  void start() override;
  void update() override;

 private:
  void showStars(GameObject& button, int mask);
  float noticeLeft_ = 0.0f;
  std::string levelKey = "Level";
};

}  // namespace bt
