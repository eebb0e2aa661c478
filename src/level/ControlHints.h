#pragma once
// Short on-screen hints for the first level: how to walk to a checkpoint and
// how to do its task. Not part of the level control; the scene puts it in the
// level that teaches the controls.
//
// The box keeps its place from the scene (the top of the view) unless the next
// goal (a checkpoint, or an enemy the bite hint speaks of) or the rabbit would
// lie under it there, seen through the camera that
// draws the frame; then it goes to the bottom middle. Placed in the late
// update, after the follow camera has moved (the hints come after the cameras
// in the scene).

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

#include "level/ScreenBox.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class ControlHints : public Component {
 public:
  Ref<Text> hint;
  Ref<GameObject> actionButton;
  // Each hint in the words of the device the player last used.
  // Two lines of the box at most, on a phone held sideways as on the desktop.
  std::string walkHint = "Walk with W A S D, look with the mouse. Follow the star on the map.";
  std::string walkHintPad = "Walk with the left stick, look with the right. Follow the star on the map.";
  std::string walkHintTouch = "Walk with the stick, drag on the right to look. Follow the star on the map.";
  std::string actionHint = "Press E (or click the orange button) to eat.";
  std::string actionHintPad = "Press Y to eat.";
  std::string actionHintTouch = "Tap the orange button to eat.";
  std::string biteHint = "An enemy! Bite it: left click or J.";
  std::string biteHintPad = "An enemy! Bite it with X.";
  std::string biteHintTouch = "An enemy! Tap the bite button to fight back.";
  float biteHintRange = 16.0f;  // metres between the player and a live enemy
  float bottomGap = 24.0f;      // canvas units between the moved box and the bottom edge
  float clearance = 24.0f;      // canvas units kept between the box and what it must not cover

  static void reflect(Reflector<ControlHints>& r);

 protected:
  void update() override;
  void lateUpdate() override;

 private:
  void place();
  // The goals, the near enemies and the rabbit in canvas units (y down), those before the lens.
  std::vector<Vec2> keptClear(float canvasScale) const;

  std::string pick(const std::string& keys, const std::string& pad, const std::string& touch) const;

  ScreenBox box_;
};

// The hint box's rect on `area` (canvas units, y down): `top` unless one of
// `clear` lies under it or within `clearance` of it and `bottom` keeps clear of
// them all.
Rect hintPlace(const Rect& top, const Rect& bottom, const std::vector<Vec2>& clear, float clearance);

}  // namespace bt
