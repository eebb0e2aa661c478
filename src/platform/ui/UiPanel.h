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
#include "platform/ui/RectTransform.h"

namespace bt {

class UiPanel : public Component {
 public:
  // The confirming button(s): the first pressable of these is the default.
  // Empty, or none pressable: the panel's first pressable button.
  std::vector<Ref<Button>> defaultButtons;
  // A text field is on it: Space types there, so only Enter (and the pad's A) presses.
  bool takesText = false;

  // Pixels in, pixels out: p' = p * scale + offset. Identity while nothing is in the way.
  struct Fit {
    float scale = 1.0f;
    Vec2 offset{0.0f, 0.0f};
    bool identity() const { return scale == 1.0f && offset == Vec2{0.0f, 0.0f}; }
    Rect apply(const Rect& r) const { return {r.x * scale + offset.x, r.y * scale + offset.y, r.w * scale, r.h * scale}; }
  };
  Fit fit;  // runtime only, never read from a scene

  static void reflect(Reflector<UiPanel>& r);
};

// How content with the pixel rect `content` is fitted clear of `areas` on a
// screen of `screen` pixels (keeping `margin` pixels from them): identity when
// it touches none; otherwise the region beside, above or below them that lets
// it keep the largest size, then the smallest move.
UiPanel::Fit fitClearOf(const Rect& content, const std::vector<Rect>& areas, Vec2 screen, float margin = 8.0f);

}  // namespace bt
