#include "frontend/RotateCamera.h"

#include "frontend/Common.h"

namespace bt {

// point only records where the target stood at start; update() reads the live position, so a
// moving target stays the centre.
void RotateCamera::reflect(Reflector<RotateCamera>& r) {
  r.field("target", &RotateCamera::target).field("point", &RotateCamera::point);
}

void RotateCamera::start() {
  if (GameObject* t = target.get()) point = t->transform().position();
  if (prefsOf(world()).getInt(keys::Sound) == 0) {
    if (auto* source = gameObject().getComponent<AudioSource>()) source->setEnabled(true);
  }
}

void RotateCamera::update() {
  GameObject* t = target.get();
  // Read each frame, so closing the settings with the switch changed takes effect at once.
  if (!t || prefsOf(world()).getInt(keys::ReduceMotion) == 1) return;
  const Vec3 axis = glm::normalize(Vec3(0.0f, 8.0f, 0.0f));
  transform().rotateAround(t->transform().position(), axis, DegreesPerSecond * world().deltaTime());
}

}  // namespace bt
