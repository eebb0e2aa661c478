/*
 * Carries a creature from its hits to its death. TakeDamage and FellOutOfWorld are the two ways
 * in, and both end in die, which the dead_ flag lets run once. From there the death goes out to
 * the bar, the body, the awards and the level's QuestGame before the object is destroyed.
 */
#include "creatures/HealthBehaviour.h"

#include "creatures/Steering.h"

#include "level/Captions.h"
#include "level/Awards.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/QuestGame.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/world/Model.h"
#include "platform/scene/AudioSource.h"

namespace bt {

void HealthBehaviour::reflect(Reflector<HealthBehaviour>& r) {
  r.field("health", &HealthBehaviour::health)
      .field("MaxHealth", &HealthBehaviour::MaxHealth)
      .field("HealthBar", &HealthBehaviour::HealthBar)
      .field("DeathBody", &HealthBehaviour::DeathBody)
      .field("GM", &HealthBehaviour::GM)
      .field("HurtSound", &HealthBehaviour::HurtSound)
      .field("HealthBarRoot", &HealthBehaviour::HealthBarRoot)
      .op("TakeDamage", &HealthBehaviour::TakeDamage)
      .op("FellOutOfWorld", &HealthBehaviour::FellOutOfWorld);
}

void HealthBehaviour::TakeDamage(int damageAmount) {
  if (dead_) return;
  // The sound plays only while the stored setting is 0; the caption below ignores that setting, so
  // a muted game still shows it.
  if (HurtSound && prefsOf(world()).getInt(keys::Sound) == 0) {
    if (auto* source = gameObject().getComponent<AudioSource>()) source->PlayOneShot(HurtSound, 1.0f);
  }
  // Only the rabbit's bite hurts a creature, so it is where the rabbit looks: no direction to tell.
  if (HurtSound) captions::say(world(), std::string(captions::creatureName(gameObject().name())) + " hurt");
  health -= float(damageAmount);
  // With 30 of 100 left the bar fills to 0.3. A MaxHealth of 0 skips the division.
  if (Image* bar = HealthBar.get(); bar && MaxHealth > 0.0f) bar->setFillAmount(health / MaxHealth);
  if (GameObject* root = HealthBarRoot.get()) root->setActive(health > 0.0f);
  if (health <= 0.0f) die(true);
}

void HealthBehaviour::FellOutOfWorld() {
  if (dead_) return;
  health = 0.0f;
  die(false);
}

void HealthBehaviour::die(bool leaveBody) {
  // Set before anything else, so a call that comes back here during the death returns at once.
  dead_ = true;
  if (Image* bar = HealthBar.get()) {
    bar->setFillAmount(0.0f);
    bar->gameObject().setActive(false);
  }
  // Upright whatever slope the enemy stood on.
  if (DeathBody && leaveBody) world().instantiate(*DeathBody.blueprint, transform().position(), creatures::yawOnly(transform().rotation()));
  // The achievements count the fallen by kind, as their model names it.
  if (const Model* m = gameObject().getComponentInChildren<Model>(true)) awards::noteKill(prefsOf(world()), m->model);
  GameManager* gm = GM.get();
  if (!gm) gm = GameManager::Instance;
  // The QuestGame is looked up on the manager's own object; without one the death goes uncounted,
  // but the creature is still removed.
  QuestGame* quest = gm ? gm->gameObject().getComponent<QuestGame>() : nullptr;
  if (quest) {
    quest->RemaningEnemies();
  } else {
    log::warning("object '" + gameObject().name() + "' died without a QuestGame to count it");
  }
  // Last, as the steps above still read this object's transform, model and name.
  world().destroy(gameObject());
}

}  // namespace bt
