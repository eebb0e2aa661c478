/*
 * Runs the timers. TimersManager::update ticks the listed timers with the frame time; Tick
 * advances the passed time, then calls the update actions, the due callbacks and, once the total
 * is reached, the finish action. Add puts a timer into the given world's manager, which Instance
 * creates on demand and keeps across scene loads.
 */
#include <iostream>

#include "boot/timer/TimedCallback.h"
#include "boot/timer/Timer.h"
#include "boot/timer/TimersManager.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

void TimedCallback::TryInvoke(float currentTime) {
  if (isFired || currentTime < time) return;
  isFired = true;  // before the call: a throwing action still counts as fired
  if (action) action();
}

Timer& Timer::SetOwner(GameObject* newOwner) {
  if (!newOwner) {
    log::error("Setting a null owner is not allowed.");
    return *this;
  }
  ownerIsSet = true;
  owner = newOwner->ref();
  return *this;
}

Timer& Timer::AddOnUpdateAction(std::function<void(float)> onUpdateAction) {
  onUpdateActions.push_back(std::move(onUpdateAction));
  return *this;
}

std::shared_ptr<TimedCallback> Timer::AddCallback(std::shared_ptr<TimedCallback> callback) {
  timedCallbacks.push_back(callback);
  return callback;
}

void Timer::Tick(float deltaTime) {
  if (isFinished) {
    log::warning("Timer already finished, It shouldn't be ticked again");
    return;
  }
  // An empty owner alone could also mean that none was ever set; ownerIsSet tells that apart from
  // an owner that has gone.
  if (ownerIsSet && !owner) {
    isFinished = true;
    return;
  }
  passedTime += deltaTime;
  // Indices, not iterators: an action may not add to these lists, but must not crash if it does.
  for (std::size_t i = 0; i < onUpdateActions.size(); ++i) {
    if (onUpdateActions[i]) onUpdateActions[i](passedTime);
  }
  for (std::size_t i = 0; i < timedCallbacks.size(); ++i) {
    if (auto cb = timedCallbacks[i]) cb->TryInvoke(passedTime);
  }
  // Ends on the first tick at or past the total: with 1.0 s and ticks of 0.4 s that is the third,
  // at 1.2.
  if (passedTime >= totalTime) {
    if (onFinishAction) {
      // A throwing finish action must not skip the line that marks the timer finished, or it would
      // run again next frame.
      try {
        onFinishAction();
      } catch (const std::exception& e) {
        std::cout << e.what() << std::endl;
      } catch (...) {
        std::cout << "unknown exception in a timer's finish action" << std::endl;
      }
    }
    isFinished = true;
  }
}

Ref<TimersManager> TimersManager::instance;

TimersManager& TimersManager::Instance(World& world) {
  TimersManager* m = instance.get();
  // A manager left from another world does not count; a new one takes its place in instance.
  if (!m || &m->world() != &world) {
    GameObject& o = world.createObject("~Timer");
    m = &o.addComponent<TimersManager>();
    m->timers.clear();
    world.dontDestroyOnLoad(o);
    instance = m->ref<TimersManager>();
  }
  return *m;
}

std::shared_ptr<Timer> TimersManager::Add(World& world, std::shared_ptr<Timer> timer) {
  Instance(world).timers.push_back(timer);
  return timer;
}

int TimersManager::TimersCount() {
  TimersManager* m = instance.get();
  return m ? static_cast<int>(m->timers.size()) : 0;
}

void TimersManager::update() {
  const float dt = world().deltaTime();
  // From the back: removals don't disturb the indices still to visit, and
  // timers added during the pass wait for the next frame.
  for (int i = static_cast<int>(timers.size()) - 1; i >= 0; --i) {
    // An action run earlier in this pass may have shortened the list.
    if (i >= static_cast<int>(timers.size())) continue;
    // The copy keeps the timer alive while it ticks, even if an action takes it out of the list.
    std::shared_ptr<Timer> t = timers[static_cast<std::size_t>(i)];
    t->Tick(dt);
    // Erases only if this timer still sits at i, since its own actions may have changed the list.
    if (t->IsFinished() && i < static_cast<int>(timers.size()) && timers[static_cast<std::size_t>(i)] == t) {
      timers.erase(timers.begin() + i);
    }
  }
}

}  // namespace bt
