#pragma once
// The number on a bar (the player's health on the HUD): the bar's fill times
// `full`, as a whole number, so it says what the bar shows.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class BarNumber : public Component {
 public:
  Ref<Image> bar;
  Ref<Text> text;
  float full = 100.0f;

  static void reflect(Reflector<BarNumber>& r);

 protected:
  void lateUpdate() override;
};

}  // namespace bt
