#include "level/DeviceWording.h"

#include "platform/core/World.h"
#include "platform/input/InputKit.h"

namespace bt {

const std::string& wordFor(const World& world, const std::string& keys, const std::string& pad,
                           const std::string& touch) {
  const auto* kit = world.service<InputKit>();
  switch (kit ? kit->lastDevice() : InputDevice::KeyboardMouse) {
    case InputDevice::Gamepad: return pad;
    case InputDevice::Touch: return touch;
    case InputDevice::KeyboardMouse: break;
  }
  return keys;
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
