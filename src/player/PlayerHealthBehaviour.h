#pragma once
// Health of a character on the player's side (the player, tag "Player", and
// family members, tag "Ally"), and what each hit does: the hurt sound, the hurt
// overlay for about a second, the bar, and at 0 or below the death: a death
// body, the level timer stopped, the play camera off, the failure box after
// three seconds (its line naming who died), and the holder removed 0.2 s
// later. Any holder's death fails the level. Hits before the player has been
// given control (the level's info panel) do nothing. On the Gentle difficulty
// a bite takes half, and a holder left alone for a few seconds heals slowly
// up to its maximum.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/ui/Graphics.h"

namespace bt {

class GameManager;

class PlayerHealthBehaviour : public Component {
 public:
  float health = 100.0f;  // never clamped
  float MaxHealth = 100.0f;
  Ref<Image> HealthBar;         // fill = health / MaxHealth
  Ref<Image> PlayerHealthBack;  // the bar's background; nothing changes it
  Ref<Image> HurtImage;         // the overlay
  // Shown in the overlay's place while the preference "reduce_motion" is 1: a
  // plain frame round the view, where the overlay fills it with a red flash.
  Ref<Image> HurtBorder;
  Prefab DeathBody;             // copied where the holder dies
  Ref<GameManager> GM;
  AudioClip HurtSound;          // optional
  // A bar over the holder's head (a world-space canvas): hidden until the first hit, gone at death.
  Ref<GameObject> HealthBarRoot;
  // The failure panel's line when this holder dies; empty: "Your rabbit was
  // killed" for the player, "A family member was killed" for anyone else.
  std::string DeathMessage;

  // One enemy's bite (enemies call it, also by name); the difficulty decides how much it takes.
  void TakeDamage(int damageAmount);
  // Fell out of the world: the same death (the level fails, naming who), with
  // no body left down there.
  void FellOutOfWorld();
  // The free level's 1500 of 1500 (the level control calls it by name).
  void SetFreeLevelHealth();

  [[nodiscard]] bool dead() const { return dead_; }
  [[nodiscard]] std::string deathMessage() const;
  // The caption of this holder's hurt sound: "Your kid is hurt" for one whose death message is "Your kid was killed".
  [[nodiscard]] std::string hurtCaption() const;

  static void reflect(Reflector<PlayerHealthBehaviour>& r);

 protected:
  void start() override;
  void update() override;

 private:
  Routine OnImage();
  Routine OffImage();
  void die(bool leaveBody);
  // The overlay a hit shows now: the border under reduced motion (when the scene has one), else the flash.
  [[nodiscard]] const Ref<Image>& hurtOverlay();

  bool dead_ = false;
  double lastHit_ = 0.0;  // world time of the last hit that counted, or of the start
};

}  // namespace bt
