#pragma once
// Short on-screen hints for the first level: how to walk to a checkpoint and
// how to do its task. Not part of the level control; the scene puts it in the
// level that teaches the controls.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class ControlHints : public Component {
 public:
  Ref<Text> hint;
  Ref<GameObject> actionButton;
  // Each hint in the words of the device the player last used.
  std::string walkHint = "Walk with W A S D, look with the mouse. The star on the map shows the way.";
  std::string walkHintPad = "Walk with the left stick, look with the right. The star on the map shows the way.";
  std::string walkHintTouch = "Walk with the stick on the left, drag on the right to look. Follow the star on the map.";
  std::string actionHint = "Press E (or click the orange button) to eat.";
  std::string actionHintPad = "Press Y to eat.";
  std::string actionHintTouch = "Tap the orange button to eat.";
  std::string biteHint = "An enemy! Bite it: left click or J.";
  std::string biteHintPad = "An enemy! Bite it with X.";
  std::string biteHintTouch = "An enemy! Tap the bite button to fight back.";
  float biteHintRange = 16.0f;  // metres between the player and a live enemy

  static void reflect(Reflector<ControlHints>& r);

 protected:
  void update() override;

 private:
  const std::string& pick(const std::string& keys, const std::string& pad, const std::string& touch) const;
};

}  // namespace bt
