#include "player/PlayerHealthBehaviour.h"

#include <algorithm>
#include <cmath>

#include "level/Captions.h"
#include "level/Difficulty.h"
#include "level/GameManager.h"
#include "level/Objectives.h"
#include "level/PrefKeys.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/scene/AudioSource.h"

namespace bt {

namespace {
// Keeps only the heading of a rotation. The forward vector is flattened onto the ground and turned
// into a yaw about +Y: forward (1, 0, 0) gives atan2(1, 0), a quarter turn. A forward pointing
// straight up or down has no heading, so the identity is returned.
Quat uprightOf(const Quat& q) {
  const Vec3 f = q * Vec3(0.0f, 0.0f, 1.0f);
  if (f.x * f.x + f.z * f.z < 1e-10f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  return glm::angleAxis(std::atan2(f.x, f.z), Vec3(0.0f, 1.0f, 0.0f));
}

void showObject(const Ref<Image>& image, bool on) {
  if (Image* i = image.get()) i->gameObject().setActive(on);
}
}  // namespace

void PlayerHealthBehaviour::reflect(Reflector<PlayerHealthBehaviour>& r) {
  r.field("health", &PlayerHealthBehaviour::health)
      .field("MaxHealth", &PlayerHealthBehaviour::MaxHealth)
      .field("HealthBar", &PlayerHealthBehaviour::HealthBar)
      .field("PlayerHealthBack", &PlayerHealthBehaviour::PlayerHealthBack)
      .field("HurtImage", &PlayerHealthBehaviour::HurtImage)
      .field("HurtBorder", &PlayerHealthBehaviour::HurtBorder)
      .field("DeathBody", &PlayerHealthBehaviour::DeathBody)
      .field("GM", &PlayerHealthBehaviour::GM)
      .field("HurtSound", &PlayerHealthBehaviour::HurtSound)
      .field("HealthBarRoot", &PlayerHealthBehaviour::HealthBarRoot)
      .field("DeathMessage", &PlayerHealthBehaviour::DeathMessage)
      .op("TakeDamage", &PlayerHealthBehaviour::TakeDamage)
      .op("SetFreeLevelHealth", &PlayerHealthBehaviour::SetFreeLevelHealth)
      .op("FellOutOfWorld", &PlayerHealthBehaviour::FellOutOfWorld);
}

std::string PlayerHealthBehaviour::deathMessage() const {
  if (!DeathMessage.empty()) return DeathMessage;
  return gameObject().compareTag("Player") ? "Your rabbit was killed" : "A family member was killed";
}

const Ref<Image>& PlayerHealthBehaviour::hurtOverlay() {
  if (HurtBorder && prefsOf(world()).getInt(keys::ReduceMotion) == 1) return HurtBorder;
  return HurtImage;
}

std::string PlayerHealthBehaviour::hurtCaption() const {
  // The death message names who this is ("Your kid was killed"); the caption speaks of them the same way.
  std::string words = deathMessage();
  constexpr std::string_view killed = " was killed";
  if (words.ends_with(killed)) return words.substr(0, words.size() - killed.size()) + " is hurt";
  return "A family member is hurt";
}

void PlayerHealthBehaviour::SetFreeLevelHealth() {
  // The bar is not redrawn here; the next hit does it, and a hit of 30 then gives 1470 / 1500 =
  // 0.98.
  health = 1500.0f;
  MaxHealth = 1500.0f;
}

void PlayerHealthBehaviour::TakeDamage(int damageAmount) {
  // Nothing hurts the rabbit's side before the player has been given control.
  if (const GameManager* gm = GameManager::Instance; gm && !gm->controlGiven()) return;
  if (HurtSound && prefsOf(world()).getInt(keys::Sound) == 0) {
    if (auto* source = gameObject().getComponent<AudioSource>()) source->PlayOneShot(HurtSound, 1.0f);
  }
  if (HurtSound) {
    if (gameObject().compareTag("Player")) {
      captions::say(world(), "You are hit");
    } else {
      captions::say(world(), hurtCaption(), transform().position());
    }
  }
  health -= difficulty::biteDamage(damageAmount, difficulty::of(prefsOf(world())));
  lastHit_ = world().time().time;
  showObject(hurtOverlay(), true);
  StartCoroutine(OnImage());
  StartCoroutine(OffImage());
  if (Image* bar = HealthBar.get()) bar->setFillAmount(health / MaxHealth);
  // The level's stars ask whether anyone on this side ever fell below half.
  if (GameManager* gm = GM.get(); gm && MaxHealth > 0.0f) {
    if (auto* objectives = gm->gameObject().getComponent<LevelObjectives>()) objectives->noteHealth(health / MaxHealth);
  }
  if (GameObject* root = HealthBarRoot.get(); root && !dead_) root->setActive(true);
  // Hits in the 0.2 s before the body goes must not fail the level twice.
  if (health <= 0.0f && !dead_) die(true);
}

void PlayerHealthBehaviour::start() { lastHit_ = world().time().time; }

void PlayerHealthBehaviour::update() {
  if (dead_ || health >= MaxHealth) return;
  if (difficulty::of(prefsOf(world())) != difficulty::Level::Gentle) return;
  // Only the part of this frame past the wait heals, so the healing starts on the dot whatever the frame rate.
  const GameTime& t = world().time();
  const double from = std::max(t.time - double(t.deltaTime), lastHit_ + difficulty::kGentleRegenDelay);
  if (t.time <= from) return;
  health = std::min(MaxHealth, health + difficulty::kGentleRegenShare * MaxHealth * float(t.time - from));
  if (Image* bar = HealthBar.get()) bar->setFillAmount(health / MaxHealth);
}

void PlayerHealthBehaviour::FellOutOfWorld() {
  if (dead_) return;
  health = 0.0f;
  die(false);
}

void PlayerHealthBehaviour::die(bool leaveBody) {
  dead_ = true;
  if (Image* bar = HealthBar.get()) {
    bar->setFillAmount(0.0f);
    bar->gameObject().setActive(false);
  }
  if (GameObject* root = HealthBarRoot.get()) root->setActive(false);
  // Upright whatever slope it stood on.
  GameObject* body = DeathBody && leaveBody ? world().instantiate(*DeathBody.blueprint, transform().position(),
                                                                 uprightOf(transform().rotation()))
                                            : nullptr;
  if (GameManager* gm = GM.get()) {
    if (gm->TimeBool) gm->TimeBool = false;
    if (Image* box = gm->FailedBox.get()) {
      // The panel's body line (the object named like "...Body") says who died.
      for (Text* line : box->gameObject().getComponentsInChildren<Text>(true)) {
        const std::string& name = line->gameObject().name();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, "Body") == 0) {
          line->text = deathMessage();
          break;
        }
      }
    }
    if (auto* cam = gm->MainCamera.get()) {
      // The body's own camera takes over where the play camera was, so the
      // jungle stays in view behind the failure panel instead of going black.
      if (Camera* view = body ? body->getComponentInChildren<Camera>(true) : nullptr) {
        view->transform().setPositionAndRotation(cam->transform().position(), cam->transform().rotation());
        view->fieldOfView = cam->fieldOfView;
        view->farClipPlane = cam->farClipPlane;
      }
      // One that fell out of the world leaves no body and no camera in its place: the play camera stays.
      if (body) cam->gameObject().setActive(false);
    }
    gm->ShowFailedBox();
  }
  world().destroy(gameObject(), 0.2f);
}

Routine PlayerHealthBehaviour::OnImage() {
  co_await WaitSeconds{0.8f};
  showObject(hurtOverlay(), true);
}

Routine PlayerHealthBehaviour::OffImage() {
  co_await WaitSeconds{1.0f};
  showObject(HurtImage, false);
  showObject(HurtBorder, false);
}

}  // namespace bt
