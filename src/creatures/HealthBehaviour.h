#pragma once
// An enemy's health. Each hit plays the hurt sound, lowers `health` and shows
// it on the bar; the hit that takes it to 0 or below leaves the death body
// where the enemy stood, counts the death for the level's QuestGame and
// removes the enemy at the end of the frame. Later hits in that frame find
// the enemy already dead and change nothing, so one death is counted once.

#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/ui/Graphics.h"

namespace bt {

class GameManager;

class HealthBehaviour : public Component {
 public:
  float health = 100.0f;
  float MaxHealth = 100.0f;
  Ref<Image> HealthBar;  // optional; fill = health / MaxHealth
  Prefab DeathBody;
  // The object carrying the level's QuestGame; the scene's GameManager when unset
  // (creatures copied from templates can't name scene objects).
  Ref<GameManager> GM;
  AudioClip HurtSound;  // optional
  // A bar over the enemy's head (a world-space canvas): hidden until the first hit, gone at death.
  Ref<GameObject> HealthBarRoot;

  // One hit from the player (also by name, "TakeDamage").
  void TakeDamage(int damageAmount);
  // Fell out of the world: the same death, counted the same, but no body is
  // left down there.
  void FellOutOfWorld();

  [[nodiscard]] bool dead() const { return dead_; }

  static void reflect(Reflector<HealthBehaviour>& r);

 private:
  void die(bool leaveBody);
  bool dead_ = false;
};

}  // namespace bt
