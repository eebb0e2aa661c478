#pragma once
// Puts the player back on the ground after a fall out of the world (see
// WorldFloor): the screen fades to dark over fadeSeconds, the rabbit is set
// down where it last stood on solid ground, with no speed left over, and the
// screen fades back. The fade is the level's FadeImage. The safe point is the
// position of the last frame its capsule stood grounded (the spawn before
// that).

#include "level/WorldFloor.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class GameManager;

class FallRecovery : public Component {
 public:
  Ref<GameManager> GM;  // the scene's GameManager when unset
  float fadeSeconds = 0.3f;
  float darkSeconds = 0.15f;

  [[nodiscard]] bool recovering() const { return phase_ != Phase::Idle; }
  [[nodiscard]] const Vec3& safePoint() const { return safe_; }
  // How many times the player was put back.
  [[nodiscard]] int recoveries() const { return recoveries_; }

  static void reflect(Reflector<FallRecovery>& r);

 protected:
  void update() override;
  void onDisable() override;

 private:
  enum class Phase { Idle, Darkening, Dark, Brightening };
  void putBack();
  void setDarkness(float amount);
  void endFade();

  WorldFloor floor_;
  Phase phase_ = Phase::Idle;
  float t_ = 0.0f;
  Vec3 safe_{0.0f};
  bool haveSafe_ = false;
  float fadeAlpha_ = 1.0f;  // the fade image's own alpha, given back when done
  int recoveries_ = 0;
};

}  // namespace bt
