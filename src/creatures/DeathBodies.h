#pragma once
// Short-lived objects: death bodies and effects that remove themselves.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

inline constexpr const char* kSlowDeathClip = "Scorpion_die";

// Slows the "Scorpion_die" clip of its object's animation player to 0.3 and
// removes the object `destroytime` seconds after it became active (0: at the
// end of that frame).
class DeathAnimSpeed : public Component {
 public:
  float destroytime = 0.0f;

  static void reflect(Reflector<DeathAnimSpeed>& r) { r.field("destroytime", &DeathAnimSpeed::destroytime); }

 protected:
  void onEnable() override;
};

// Removes its object `Time` seconds after it was created.
class DestroyItSelf : public Component {
 public:
  float Time = 3.0f;

  static void reflect(Reflector<DestroyItSelf>& r) { r.field("Time", &DestroyItSelf::Time); }

 protected:
  void awake() override;
};

}  // namespace bt
