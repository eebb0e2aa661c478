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
  std::string walkHint = "Walk to the glowing ring: W A S D or the stick. The star on the map shows the way.";
  std::string actionHint = "Press the orange button to eat.";

  static void reflect(Reflector<ControlHints>& r);

 protected:
  void update() override;
};

}  // namespace bt
