#pragma once
// A pressable UI element. Listeners come from code or from scene bindings
// ("target" component, "op" operation, optional integer "arg").

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphics.h"

namespace bt {

struct ButtonBinding {
  Ref<Component> target;
  std::string op;
  std::optional<int> arg;
  // {"target": "<object or component id>", "component": "<type>", "op": "<operation>", "arg": 3}
  static FieldError fromScene(const nlohmann::json& v, ButtonBinding& out, FieldReadContext& ctx);
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonBinding> onClick;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

  int addListener(std::function<void()> fn);
  void removeListener(int id);
  void removeAllListeners() { listeners_.clear(); }

  // Pressable now: interactable, active, and no parent group forbids it.
  bool isInteractable() const;
  // Runs the bindings, then the code listeners. False when not pressable.
  bool click();

  bool pressed() const { return pressed_; }

  static void reflect(Reflector<Button>& r);

 private:
  friend class UiSystem;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
  bool pressed_ = false;
};

}  // namespace bt
