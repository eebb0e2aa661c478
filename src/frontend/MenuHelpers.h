#pragma once
// Scene-data helpers for front-end buttons that need no game logic: a button
// that opens a scene by name (the on-screen twin of the back key), and one
// that shows or hides a listed panel.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class SceneButton : public Component {
 public:
  std::string sceneName;
  void Open();
  static void reflect(Reflector<SceneButton>& r);
};

class PanelSwitch : public Component {
 public:
  std::vector<Ref<GameObject>> Targets;
  void Show(int index);
  void Hide(int index);
  static void reflect(Reflector<PanelSwitch>& r);
};

}  // namespace bt
