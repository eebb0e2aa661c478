#pragma once
// Texts that tell the player which control to use, in the words of the device
// in hand: the one the input kit saw last (keys and mouse, a pad, or touch).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Graphics.h"

namespace bt {

class World;

// One of the three wordings for the device used last; keys when there is no input kit. The keys'
// and the pad's words name the player's own controls where they were rebound, and the touch words
// trade left and right in the left-handed layout.
std::string wordFor(const World& world, const std::string& keys, const std::string& pad,
                           const std::string& touch);

// Keeps a text element worded for the device used last, switching as soon as
// the player picks up another one (also while the game is paused).
class DeviceWording : public Component {
 public:
  Ref<Text> text;
  std::string keys;
  std::string pad;
  std::string touch;

  static void reflect(Reflector<DeviceWording>& r);

 protected:
  void update() override;
};

}  // namespace bt
