/*
 * Runs a checkpoint's task once, then passes play to the next checkpoint or to the success
 * sequence. Trigger events run or offer the task directly, unless both Mouth and ActionButton are
 * set: then they only keep inTrigger_, and update makes the offer from that flag and the reach
 * test. An offer shows the button and prompt, and the press returns through a listener.
 * playerInside_ decides whether a shared button's press counts here, and done_ shuts out further
 * runs.
 */
#include "missions/DirectionCheckpoint.h"

#include <cmath>

#include <glm/glm.hpp>

#include "level/Captions.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/TriggerScript.h"
#include "platform/core/World.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/world/Animation.h"
#include "platform/world/Collider.h"

namespace bt {

namespace {
constexpr int kActionLayer = 2;  // above locomotion (0) and the eat and attack clips (1)

void setActive(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}

// Prefers the model's own Animation to one on a child.
Animation* animationOf(const Ref<GameObject>& model) {
  GameObject* o = model.get();
  if (!o) return nullptr;
  if (auto* a = o->getComponent<Animation>()) return a;
  return o->getComponentInChildren<Animation>(true);
}
}  // namespace

bool withinReach(const Vec3& mouth, const Vec3& nose, const Vec3& food, float reach, float angleDeg) {
  constexpr float kStep = 1.0f;   // food a step above or below the mouth is still at hand
  constexpr float kUnder = 0.3f;  // food under the chin is taken whichever way the nose points
  const Vec3 to = food - mouth;
  if (std::abs(to.y) > kStep) return false;
  const glm::vec2 flatTo(to.x, to.z);
  const float distance = glm::length(flatTo);
  if (distance > reach) return false;
  if (distance <= kUnder) return true;
  const glm::vec2 flatNose(nose.x, nose.z);
  const float noseLength = glm::length(flatNose);
  // A nose pointing straight up or down has no direction on the ground, and dividing by its
  // near-zero length would give no usable angle.
  if (noseLength < 1e-4f) return false;
  const float cosine = glm::dot(flatTo, flatNose) / (distance * noseLength);
  return cosine >= std::cos(glm::radians(angleDeg));
}

void DirectionCheckpoint::reflect(Reflector<DirectionCheckpoint>& r) {
  r.field("Eating", &DirectionCheckpoint::Eating)
      .field("Drinking", &DirectionCheckpoint::Drinking)
      .field("NextParticle", &DirectionCheckpoint::NextParticle)
      .field("OnObject", &DirectionCheckpoint::OnObject)
      .field("mainModel", &DirectionCheckpoint::mainModel)
      .field("OnItems", &DirectionCheckpoint::OnItems)
      .field("OffItems", &DirectionCheckpoint::OffItems)
      .field("GM", &DirectionCheckpoint::GM)
      .field("ActionAnim", &DirectionCheckpoint::ActionAnim)
      .field("ActionButton", &DirectionCheckpoint::ActionButton)
      .field("PlayerCanvas", &DirectionCheckpoint::PlayerCanvas)
      .field("EatSound", &DirectionCheckpoint::EatSound)
      .field("Mouth", &DirectionCheckpoint::Mouth)
      .field("Prompt", &DirectionCheckpoint::Prompt)
      .field("foodHeight", &DirectionCheckpoint::foodHeight)
      .field("reach", &DirectionCheckpoint::reach)
      .field("reachAngle", &DirectionCheckpoint::reachAngle)
      .op("CheckPointTask", &DirectionCheckpoint::CheckPointTask)
      .op("ItemChange", &DirectionCheckpoint::ItemChange)
      .op("FadeOff", &DirectionCheckpoint::FadeOff);
}

void DirectionCheckpoint::onTriggerEnter(Collider& other) {
  if (done_ || !other.gameObject().compareTag("Player")) return;
  if (Mouth && ActionButton) {
    // Offered by reach (update); standing on the food still counts, whichever way the nose points.
    inTrigger_ = true;
    return;
  }
  Player = other.gameObject().ref();
  if (!ActionButton) {
    playerInside_ = true;
    CheckPointTask();
    return;
  }
  offer(other.gameObject());
}

void DirectionCheckpoint::onTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (Mouth && ActionButton) {
    inTrigger_ = false;
    return;
  }
  withdraw();
}

void DirectionCheckpoint::update() {
  if (done_ || !ActionButton) return;
  Transform* mouth = Mouth.get();
  if (!mouth) return;
  const bool near =
      inTrigger_ || withinReach(mouth->position(), mouth->forward(), transform().position(), reach, reachAngle);
  // Acts only on a change, so staying near the food doesn't offer it again each frame.
  if (near == playerInside_) return;
  // The mouth's parent stands for the player; CheckPointTask later looks for an AudioSource on
  // this object.
  Transform* body = mouth->parent() ? mouth->parent() : mouth;
  if (near) offer(body->gameObject());
  else withdraw();
}

void DirectionCheckpoint::offer(GameObject& player) {
  Player = player.ref();
  playerInside_ = true;
  Button* button = ActionButton.get();
  if (!button) return;
  button->gameObject().setActive(true);
  if (ActionPrompt* prompt = Prompt.get()) prompt->offer(transform(), foodHeight, Drinking);
  // The HUD's one action button shows what this checkpoint asks for.
  if (Transform* icon = button->transform().child(0)) {
    if (auto* picture = icon->gameObject().getComponent<Image>()) {
      picture->sprite.name = Drinking ? "icon_drink" : "icon_eat";
    }
  }
  if (GameManager* gm = GM.get()) gm->offerAction(button);
  // Adds the listener on the first offer only; a second one would be left behind when onDestroy
  // removes the single id kept.
  if (registeredOn_.get() != button) {
    Ref<DirectionCheckpoint> self = ref<DirectionCheckpoint>();
    // Holds a Ref, not this, so a press after the checkpoint is gone finds null.
    listener_ = button->addListener([self] {
      DirectionCheckpoint* cp = self.get();
      // A press belongs to the checkpoint the player stands in, not to one left earlier.
      if (cp && cp->playerInside_ && !cp->done_) cp->CheckPointTask();
    });
    registeredOn_ = ActionButton;
  }
}

void DirectionCheckpoint::withdraw() {
  playerInside_ = false;
  // Once done, the button and prompt are already down, and another checkpoint may be using them,
  // so leaving must not touch them.
  if (done_) return;
  if (ActionPrompt* prompt = Prompt.get()) prompt->withdraw(transform());
  if (Button* button = ActionButton.get()) button->gameObject().setActive(false);
}

void DirectionCheckpoint::onDestroy() {
  if (Button* button = registeredOn_.get()) button->removeListener(listener_);
}

void DirectionCheckpoint::CheckPointTask() {
  if (done_) return;
  // Set before anything else, so whatever the steps below set off can't run the task again.
  done_ = true;
  if (Button* button = ActionButton.get()) button->gameObject().setActive(false);
  if (ActionPrompt* prompt = Prompt.get()) prompt->withdraw(transform());
  if (OnObject) ItemChange();

  if (!ActionAnim.empty()) {
    // A stored 0 means sound on; the caption below ignores the setting, so it is still given with
    // sound off.
    if (EatSound && prefsOf(world()).getInt(keys::Sound) == 0) {
      GameObject* p = Player.get();
      if (auto* source = p ? p->getComponent<AudioSource>() : nullptr) source->PlayOneShot(EatSound, 1.0f);
    }
    if (EatSound) captions::say(world(), Drinking ? "Drinking" : "Eating");
    if (Eating) showIndicator(Color{0.0f, 1.0f, 0.0f, 1.0f});
    if (Drinking) showIndicator(Color{0.0f, 0.0f, 1.0f, 1.0f});
    if (Animation* a = animationOf(mainModel)) {
      // Eat and drink clips loop in the model files; the task plays the clip once.
      (*a)[ActionAnim].wrapMode = WrapMode::Once;
      a->Play(ActionAnim);
      (*a)[ActionAnim].layer = kActionLayer;
    }
    if (GameManager* gm = GM.get()) {
      gm->HideGameGUI();
      // Invoked on the GameManager because this checkpoint is destroyed at once or after a second,
      // before the four seconds are up.
      gm->Invoke("ShowGameGUI", 4.0f);
    }
  }

  // Mid-chain the checkpoint goes at once; only the last one reaches the success call and the
  // fading marker below.
  if (NextParticle) {
    setActive(NextParticle, true);
    world().destroy(gameObject());
    return;
  }
  if (GameManager* gm = GM.get()) {
    if (auto* success = gm->gameObject().getComponent<TriggerScript>()) success->StayinParking();
  }
  auto* marker = gameObject().getComponent<ParticleSystem>();
  if (!marker) marker = gameObject().getComponentInChildren<ParticleSystem>(true);
  if (marker) marker->Stop(true);
  world().destroy(gameObject(), 1.0f);
}

void DirectionCheckpoint::showIndicator(const Color& color) {
  Canvas* canvas = PlayerCanvas.get();
  if (!canvas) return;
  canvas->gameObject().setActive(true);
  if (Transform* first = canvas->transform().child(0)) {
    if (Transform* inner = first->child(0)) {
      if (auto* image = inner->gameObject().getComponent<Image>()) image->color = color;
    }
  }
  // This timer too must outlive the checkpoint, so the GameManager holds it.
  if (GameManager* gm = GM.get()) gm->Invoke("OffPlayerCanvas", 3.0f);
}

// OffItems come last, so an object in both lists ends up off.
void DirectionCheckpoint::ItemChange() {
  setActive(OnObject, true);
  for (const auto& o : OnItems) setActive(o, true);
  for (const auto& o : OffItems) setActive(o, false);
}

// Ends the checkpoint without its task: done_ stays as it was and NextParticle isn't switched on.
void DirectionCheckpoint::FadeOff() {
  if (GameManager* gm = GM.get()) {
    if (Image* fade = gm->FadeImage.get()) fade->gameObject().setActive(false);
  }
  world().destroy(gameObject());
}

}  // namespace bt
