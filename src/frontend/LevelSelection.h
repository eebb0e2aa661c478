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
  Ref<GameObject> levelCanvas;  // child i is the button of level i

  void LevelSelect(int selectedLevel);
  void reset();

  static void reflect(Reflector<CLManager>& r);

 protected:
  void start() override;
  void update() override;

 private:
  std::string levelKey = "Level";
};

}  // namespace bt
