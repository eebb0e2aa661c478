/*
 * Runs a cycle of four phases, one step per update: Idle notes safe ground and watches for a fall,
 * Darkening ends by moving the player, Dark waits, and Brightening returns to Idle through
 * endFade(). t_ counts the seconds in the current timed phase and restarts at each change between
 * them. With no GameManager or FadeImage the phases still run and the player is still put back,
 * only without the fade.
 */
#include "player/FallRecovery.h"

#include <algorithm>

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/world/CharacterController.h"
#include "player/PlayerMove.h"

namespace bt {

void FallRecovery::reflect(Reflector<FallRecovery>& r) {
  r.field("GM", &FallRecovery::GM)
      .field("fadeSeconds", &FallRecovery::fadeSeconds)
      .field("darkSeconds", &FallRecovery::darkSeconds);
}

void FallRecovery::update() {
  const float dt = world().deltaTime();
  const Vec3 here = transform().position();
  switch (phase_) {
    case Phase::Idle: {
      if (!haveSafe_) {
        // The level has placed the rabbit on its spawn by its first update.
        safe_ = here;
        haveSafe_ = true;
      }
      // Tested before safe_ is updated, and returns on a fall, so a position below the floor never
      // becomes the safe point.
      if (floor_.below(world(), here)) {
        log::info("the player fell out of the world; back to the last safe ground");
        phase_ = Phase::Darkening;
        t_ = 0.0f;
        if (GameManager* gm = GM.get() ? GM.get() : GameManager::Instance) {
          // Read before setDarkness() first writes the alpha; taken any later, it would be a
          // partly faded value that endFade() would then restore.
          if (const Image* fade = gm->FadeImage.get()) fadeAlpha_ = fade->color.a;
        }
        setDarkness(0.0f);
        return;
      }
      const auto* capsule = gameObject().getComponent<CharacterController>();
      if (capsule && capsule->isGrounded()) safe_ = here;
      return;
    }
    case Phase::Darkening:
      t_ += dt;
      // Halfway through, 0.15 of 0.3 seconds, this gives 0.5. A fadeSeconds of 0 skips the
      // division and goes fully dark in one step.
      setDarkness(fadeSeconds > 0.0f ? t_ / fadeSeconds : 1.0f);
      if (t_ >= fadeSeconds) {
        // Moved only once the screen has reached full darkness, so the jump is hidden.
        putBack();
        phase_ = Phase::Dark;
        t_ = 0.0f;
      }
      return;
    case Phase::Dark:
      t_ += dt;
      if (t_ >= darkSeconds) {
        phase_ = Phase::Brightening;
        t_ = 0.0f;
      }
      return;
    case Phase::Brightening:
      t_ += dt;
      setDarkness(fadeSeconds > 0.0f ? 1.0f - t_ / fadeSeconds : 0.0f);
      if (t_ >= fadeSeconds) endFade();
      return;
  }
}

void FallRecovery::putBack() {
  // A hair above the ground it stood on, so the capsule settles rather than starting inside it.
  transform().setPosition(safe_ + Vec3(0.0f, 0.05f, 0.0f));
  if (auto* move = gameObject().getComponent<PlayerMove>()) move->stop();
  ++recoveries_;
}

void FallRecovery::setDarkness(float amount) {
  GameManager* gm = GM.get() ? GM.get() : GameManager::Instance;
  Image* fade = gm ? gm->FadeImage.get() : nullptr;
  if (!fade) return;
  // Scales the image's own alpha: 0.8 at half darkness gives 0.4. The clamp catches the last step,
  // where t_ usually overshoots fadeSeconds.
  fade->color.a = fadeAlpha_ * std::clamp(amount, 0.0f, 1.0f);
  fade->gameObject().setActive(true);
}

void FallRecovery::endFade() {
  phase_ = Phase::Idle;
  GameManager* gm = GM.get() ? GM.get() : GameManager::Instance;
  if (Image* fade = gm ? gm->FadeImage.get() : nullptr) {
    // The alpha goes back to its own value before the image is hidden, so whoever shows it next
    // finds it unchanged.
    fade->color.a = fadeAlpha_;
    fade->gameObject().setActive(false);
  }
}

void FallRecovery::onDisable() {
  // Switched off mid-fade (the level ends, the rabbit dies): the screen must not stay dark.
  if (phase_ != Phase::Idle) endFade();
}

}  // namespace bt
