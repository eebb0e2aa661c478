#pragma once
// A checkpoint: a trigger volume with a particle marker where the player does
// one task (eating, drinking, making items appear and disappear). Finishing it
// switches on the next checkpoint of the chain and removes this one; finishing
// the last one of a chain starts the level's success sequence, and the marker
// stops emitting while the object lingers one second so its particles fade.
//
// With an action button the task waits for a press while the player stands in
// the volume; without one it runs on entry. Several checkpoints may share one
// button: each keeps one click registration for its life, and a press acts
// only for the checkpoint whose volume holds the player. The task runs once.
//
// Given the player's Mouth, a checkpoint with a button offers its task by reach
// as well as by the volume: while the food lies near the mouth and in front of
// the nose, with the HUD's prompt over it.

#include <string>
#include <vector>

#include "missions/ActionPrompt.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

namespace bt {

class GameManager;

// Whether food at `food` can be taken by a mouth at `mouth` whose nose points
// along `nose`: within `reach` metres across the ground and `angleDeg` of the
// nose. Height only limits it to a step, so a slope doesn't take food away.
bool withinReach(const Vec3& mouth, const Vec3& nose, const Vec3& food, float reach, float angleDeg);

class DirectionCheckpoint : public Component {
 public:
  bool Eating = false;    // food: the indicator turns green
  bool Drinking = false;  // water: the indicator turns blue
  Ref<GameObject> NextParticle;  // the next checkpoint (kept off until this task is done)
  Ref<GameObject> OnObject;      // switched on; its presence enables the item change
  Ref<GameObject> Player;        // set on entry
  Ref<GameObject> mainModel;     // the player's visible model
  std::vector<Ref<GameObject>> OnItems;
  std::vector<Ref<GameObject>> OffItems;
  Ref<GameManager> GM;
  std::string ActionAnim;   // clip name; empty: no sound, indicator, clip or joystick handling
  Ref<Button> ActionButton;  // empty: the task runs on entry
  Ref<Canvas> PlayerCanvas;  // above the player's head; child 0 / child 0 holds the indicator image
  AudioClip EatSound;
  Ref<Transform> Mouth;    // the player's mouth; set with a button: offered by reach
  Ref<ActionPrompt> Prompt;  // shown over the food while the task is offered
  float foodHeight = 0.3f;   // metres from the checkpoint's origin up to the food's top, where the prompt points
  float reach = 1.5f;       // metres from the mouth
  float reachAngle = 60.0f;  // degrees off the nose

  // The task; from the entry handler or a press of the action button.
  void CheckPointTask();
  void ItemChange();
  // Hides the GameManager's fade image and removes this checkpoint (for the scene).
  void FadeOff();

  [[nodiscard]] bool done() const { return done_; }

  static void reflect(Reflector<DirectionCheckpoint>& r);

 protected:
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onDestroy() override;
  void update() override;

 private:
  void showIndicator(const Color& color);
  void offer(GameObject& player);
  void withdraw();

  Ref<Button> registeredOn_;
  int listener_ = 0;
  bool playerInside_ = false;
  bool inTrigger_ = false;  // the player stands in the checkpoint's own trigger
  bool done_ = false;
};

}  // namespace bt
