/*
 * Steps a small state machine that decides which clip an AnimationPlayer plays. update() looks for
 * a due transition, enter() points the player at the new state's clip, and then the player
 * advances by the same dt. setBool() writes the parameters that the transition checks read.
 * stateTime_ runs beside the player's own clock and tells clipEnded() when a transition without a
 * parameter may fire.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace bt {

Animator::Animator(std::shared_ptr<const ModelAsset> model, AnimatorControllerDef controller,
                   const AnimationPlayerSettings& settings)
    : def_(std::move(controller)), player_(std::move(model), settings), params_(def_.parameters) {
  const auto known = [&](const std::string& name) { return findState(name) >= 0; };
  // Dropping these here means update() only meets transitions whose target index is valid.
  std::erase_if(def_.transitions, [&](const AnimatorTransitionDef& t) {
    if (known(t.to) && (t.from.empty() || known(t.from))) return false;
    log::warning("animator: transition '" + t.from + "' -> '" + t.to + "' names an unknown state; dropped");
    return true;
  });
  for (const auto& t : def_.transitions) {
    // try_emplace leaves a declared parameter at its initial value.
    if (!t.parameter.empty()) params_.try_emplace(t.parameter, false);
  }
  int start = def_.defaultState.empty() ? 0 : findState(def_.defaultState);
  if (start < 0) {
    log::warning("animator: default state '" + def_.defaultState + "' does not exist; using the first");
    start = 0;
  }
  // With no states at all, current_ stays -1 and the other methods test for that.
  if (!def_.states.empty()) enter(start, 0.0f);
}

int Animator::findState(std::string_view name) const {
  for (std::size_t i = 0; i < def_.states.size(); ++i) {
    if (def_.states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void Animator::setBool(std::string_view name, bool value) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    params_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

bool Animator::getBool(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

void Animator::play(std::string_view stateName) {
  const int s = findState(stateName);
  if (s < 0) {
    if (std::find(warnedStates_.begin(), warnedStates_.end(), stateName) == warnedStates_.end()) {
      warnedStates_.emplace_back(stateName);
      log::warning("animator: no state '" + std::string(stateName) + "'");
    }
    return;
  }
  if (s != current_) enter(s, 0.0f);
}

const std::string& Animator::currentState() const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  return current_ >= 0 ? def_.states[current_].name : none;
}

// The clip clock restarts even when the state has no clip or its clip is missing.
void Animator::enter(int state, float fadeSeconds) {
  const AnimatorStateDef& next = def_.states[state];
  current_ = state;
  stateTime_ = 0.0;
  if (next.clip.empty()) {
    player_.stop();  // nothing drives the nodes: they keep their pose
    return;
  }
  if (!player_.hasClip(next.clip)) {
    player_.stop(next.clip);  // logs the missing clip once
    return;
  }
  // Rewind: a state always starts its clip from the beginning, even one still fading out.
  player_.stop(next.clip);
  player_.setWrapMode(next.clip, next.loop ? WrapMode::Loop : WrapMode::ClampForever);
  player_.setSpeed(next.clip, next.speed);
  if (fadeSeconds > 0.0f) {
    player_.crossFade(next.clip, fadeSeconds);
  } else {
    player_.play(next.clip);
  }
}

// A missing clip counts as ended at once. stateTime_ already includes the speed, so a 2 second
// clip at speed 0.5 ends after 4 seconds of updates.
bool Animator::clipEnded() const {
  if (current_ < 0) return false;
  const AnimatorStateDef& s = def_.states[current_];
  const AnimationStateInfo* info = s.clip.empty() ? nullptr : player_.state(s.clip);
  return !info || stateTime_ >= info->length;
}

void Animator::update(double dt) {
  // Written as a negated test so that NaN also becomes 0.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  for (const auto& t : def_.transitions) {
    if (!t.from.empty() && findState(t.from) != current_) continue;
    const int to = findState(t.to);
    if (to == current_) continue;
    const bool due = t.parameter.empty() ? clipEnded() : getBool(t.parameter) == t.value;
    if (due) {
      enter(to, t.fadeSeconds);
      // enter() changed current_, so later entries must wait for the next update.
      break;
    }
  }
  player_.update(dt);
  // abs() lets a clip played backwards reach its end too.
  if (current_ >= 0) stateTime_ += dt * std::abs(def_.states[current_].speed);
}

}  // namespace bt
