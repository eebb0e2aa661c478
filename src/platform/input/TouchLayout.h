#pragma once
// The player's touch layout, applied to the on-screen controls of a scene: the
// stick's size and opacity, and the left-handed layout, which mirrors the listed
// elements across the screen's middle (the stick to the right, the buttons to the
// left, the look pad with them). Follows the input kit's settings whenever they
// change; what the scene placed is the right-handed layout at 100%.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/OnScreenControls.h"
#include "platform/ui/RectTransform.h"

namespace bt {

// Words that place the thumb controls ("drag on the right to look"), for the left-handed layout:
// every whole "right" and "left" (and their capitals) trade places.
std::string leftHandedWords(std::string_view text);

class TouchLayout : public Component {
 public:
  std::vector<Ref<RectTransform>> mirrored;
  Ref<Joystick> stick;

  static void reflect(Reflector<TouchLayout>& r);

 protected:
  void start() override;
  void update() override;

 private:
  struct Placed {
    Vec2 anchorMin, anchorMax, pivot, position;
  };
  struct StickPlaced {
    Vec2 baseSize{0.0f}, knobSize{0.0f};
    float radius = 0.0f;
    float baseAlpha = 1.0f, knobAlpha = 1.0f;
    Placed base{};
  };
  void apply(float scale, float opacity, bool leftHanded);

  std::vector<Placed> placed_;
  StickPlaced stickPlaced_;
  bool recorded_ = false;
  float scale_ = 1.0f, opacity_ = 1.0f;
  bool leftHanded_ = false;
};

}  // namespace bt
