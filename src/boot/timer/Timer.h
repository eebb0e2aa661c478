#pragma once
// A countdown with a finish action, per-tick update actions and timed
// callbacks, optionally tied to an owner object (it then ends silently once
// the owner has been removed). Ticked by TimersManager once per frame.
//
// An action must not add update actions or callbacks to the timer ticking it.

#include <functional>
#include <memory>
#include <vector>

#include "boot/timer/TimedCallback.h"
#include "platform/core/Ref.h"

namespace bt {

class GameObject;

class Timer {
 public:
  std::function<void()> onFinishAction;
  std::vector<std::function<void(float)>> onUpdateActions;
  std::vector<std::shared_ptr<TimedCallback>> timedCallbacks;
  float totalTime = 0.0f;
  float passedTime = 0.0f;
  bool isFinished = false;
  bool ownerIsSet = false;
  Ref<GameObject> owner;

  Timer(float time, std::function<void()> onFinishAction)
      : onFinishAction(std::move(onFinishAction)), totalTime(time) {}

  // A null owner is refused with a logged error.
  Timer& SetOwner(GameObject* owner);
  Timer& AddOnUpdateAction(std::function<void(float)> onUpdateAction);
  std::shared_ptr<TimedCallback> AddCallback(std::shared_ptr<TimedCallback> callback);
  bool IsFinished() const { return isFinished; }
  // Finishes without running the finish action.
  void Stop() { isFinished = true; }
  void Tick(float deltaTime);
};

}  // namespace bt
