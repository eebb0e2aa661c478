/*
 * Chooses among three wordings by the device the input kit saw last, and rewrites the text element
 * each frame so a change of device shows at once.
 */
#include "level/DeviceWording.h"

#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/input/TouchLayout.h"

namespace bt {

std::string wordFor(const World& world, const std::string& keys, const std::string& pad, const std::string& touch) {
  const auto* kit = world.service<InputKit>();
  if (!kit) return keys;
  switch (kit->lastDevice()) {
    case InputDevice::Gamepad: return input::rebound(pad, kit->settings().bindings, true);
    // Touch words name no bindings, so only the handedness can alter them.
    case InputDevice::Touch: return kit->settings().leftHanded ? leftHandedWords(touch) : touch;
    case InputDevice::KeyboardMouse: break;
  }
  // Keyboard and mouse leave the switch and end here.
  return input::rebound(keys, kit->settings().bindings, false);
}

void DeviceWording::reflect(Reflector<DeviceWording>& r) {
  r.field("text", &DeviceWording::text)
      .field("keys", &DeviceWording::keys)
      .field("pad", &DeviceWording::pad)
      .field("touch", &DeviceWording::touch);
}

void DeviceWording::update() {
  if (Text* t = text.get()) t->text = wordFor(world(), keys, pad, touch);
}

}  // namespace bt
