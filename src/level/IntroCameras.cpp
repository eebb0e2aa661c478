/*
 * Delayed one-shot switches for the intro: each coroutine waits, then acts on whichever of its
 * references are still set.
 */
#include "level/IntroCameras.h"

#include "platform/core/GameObject.h"

namespace bt {

Routine LastCamera::Wait() {
  co_await WaitSeconds{5.0f};
  if (GameManager* gm = Gm.get()) gm->AfterFirstCamera();
  gameObject().setActive(false);
}

Routine FirstSceneCameraOnOf::Wait() {
  co_await WaitSeconds{OffTime};
  if (GameObject* on = OnObject.get()) on->setActive(true);
  if (GameObject* off = OffObject.get()) off->setActive(false);
}

}  // namespace bt
