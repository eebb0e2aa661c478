#pragma once
// The level success sequence, and a home goal that ends a level when the
// player arrives. One sits on the GameManager's object; others are home goals.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class GameManager;

class TriggerScript : public Component {
 public:
  GameManager* GM = nullptr;

  // Success camera now; the success panel at 3 s, the progress write at 4 s,
  // the play camera back at 6 s (all delayed calls on GameManager).
  void StayinParking();

  static void reflect(Reflector<TriggerScript>& r) { r.op("StayinParking", &TriggerScript::StayinParking); }

 protected:
  void start() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace bt
