#pragma once
// Two small helpers of the intro sequence: each acts once, the first time its
// object is active, after a wait in game time.

#include "level/GameManager.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

// Ends an intro 5 seconds after its object becomes active.
class LastCamera : public Component {
 public:
  Ref<GameManager> Gm;
  static void reflect(Reflector<LastCamera>& r) { r.field("Gm", &LastCamera::Gm); }

 protected:
  void awake() override { StartCoroutine(Wait()); }

 private:
  Routine Wait();
};

// Swaps two objects after OffTime seconds.
class FirstSceneCameraOnOf : public Component {
 public:
  Ref<GameObject> OnObject;
  Ref<GameObject> OffObject;
  float OffTime = 0.0f;
  static void reflect(Reflector<FirstSceneCameraOnOf>& r) {
    r.field("OnObject", &FirstSceneCameraOnOf::OnObject)
        .field("OffObject", &FirstSceneCameraOnOf::OffObject)
        .field("OffTime", &FirstSceneCameraOnOf::OffTime);
  }

 protected:
  void awake() override { StartCoroutine(Wait()); }

 private:
  Routine Wait();
};

}  // namespace bt
