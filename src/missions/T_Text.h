#pragma once
// Types the level's info text letter by letter, then pauses the game until
// the player confirms the info panel.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "level/GameManager.h"
#include "platform/ui/Graphics.h"

namespace bt {

class T_Text : public Component {
 public:
  std::string Statement;
  Ref<Text> MyText;
  AudioClip clip;
  Ref<GameManager> Gm;

  void ButtonClick();

  static void reflect(Reflector<T_Text>& r);

 protected:
  void start() override;

 private:
  Routine Typing();
};

}  // namespace bt
