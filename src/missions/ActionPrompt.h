#pragma once
// What to press, shown on the HUD over the food a checkpoint offers.
//
// A screen-space label: text on world-space canvases is not drawn, so the
// label lives on a screen canvas and follows the food's projected top through
// the camera that draws the frame. It sits above the food, never on it (below
// the food's foot when the top of the screen leaves no room), is kept inside
// the screen, and is hidden while the food is behind the camera or off screen.
//
// Placed in the late update, after the follow camera has moved: the prompt's
// object comes after the cameras in the scene.

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace bt {

// Where a label of `size` goes for food whose top and foot lie at `top` and
// `foot` on a screen `area` (all in canvas units, y down): centred over the
// top with `gap` between, within `margin` of the edges; below the foot when
// there is no room above. None when the food itself is off the area.
std::optional<Rect> promptRect(Vec2 top, Vec2 foot, Vec2 size, const Rect& area, float gap, float margin);

class ActionPrompt : public Component {
 public:
  Ref<RectTransform> label;  // moved over the food; shown only while the food is in view
  Ref<Text> text;
  std::string eatKeys = "Press E to eat";
  std::string eatPad = "Press Y to eat";
  std::string eatTouch = "Tap the orange button to eat";
  std::string drinkKeys = "Press E to drink";
  std::string drinkPad = "Press Y to drink";
  std::string drinkTouch = "Tap the orange button to drink";
  float gap = 14.0f;     // canvas units between the food and the label
  float margin = 12.0f;  // canvas units kept from the screen's edges
  // The label is as wide as its words: characters times this share of the font
  // size (a little over the font's average, so the words never wrap), plus padding each side.
  float charWidth = 0.58f;
  float padding = 20.0f;

  // Shows the prompt for the food standing at `food`, whose top is `height` metres up.
  void offer(const Transform& food, float height, bool drinking);
  // Hides it, if it is still showing that food.
  void withdraw(const Transform& food);

  [[nodiscard]] bool drinking() const { return drinking_; }

  static void reflect(Reflector<ActionPrompt>& r);

 protected:
  void lateUpdate() override;

 private:
  void place();

  Ref<Transform> food_;
  float height_ = 0.0f;
  bool drinking_ = false;
};

}  // namespace bt
