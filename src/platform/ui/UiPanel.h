#pragma once
// Marks the root of a panel or dialog: a screen a person answers with its
// buttons (the info box, pause, settings, a menu screen, a popup). The in-play
// controls are never marked, so keys keep their gameplay meaning there.
//
// A panel is shown while its object is active in the hierarchy under an
// enabled screen-space canvas and not faded out by a canvas group. Its
// buttons are the pressable ones below it (active, interactable, and not
// covered by anything at their centre), except those of a panel marked
// inside it. See UiSystem for the keys.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace bt {

class UiPanel : public Component {
 public:
  // The confirming button(s): the first pressable of these is the default.
  // Empty, or none pressable: the panel's first pressable button.
  std::vector<Ref<Button>> defaultButtons;

  static void reflect(Reflector<UiPanel>& r);
};

}  // namespace bt
