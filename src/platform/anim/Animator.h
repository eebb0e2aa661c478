#pragma once
// A small state machine over an AnimationPlayer, for UI and camera objects that are
// driven by named bool parameters ("mapshow" true slides the minimap in, false out) or
// told to play a state by name.
//
// A state plays one clip (or none: an empty state holds the pose). A looping state
// repeats its clip; a non-looping one plays it once and holds the last frame while it
// stays the current state. Transitions are checked on every update, in list order, and
// the first one that applies is taken (one per update):
//  - from the current state (or from any state when `from` is empty),
//  - never to the current state itself,
//  - when the bool parameter has the wanted value, or, with no parameter named, when
//    the current state's clip has played to its end once.
// A transition naming a state that doesn't exist is dropped with a warning. Parameters
// used by transitions but not declared start false; setBool() of an unused name is
// harmless.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationPlayer.h"

namespace bt {

struct AnimatorStateDef {
  std::string name;
  std::string clip;  // clip name in the model; empty for a state without motion
  bool loop = false;
  float speed = 1.0f;
};

struct AnimatorTransitionDef {
  std::string from;       // state name; empty: from any state
  std::string to;         // state name
  std::string parameter;  // bool parameter; empty: when the from-state's clip has ended
  bool value = true;
  float fadeSeconds = 0.0f;  // 0 switches at once
};

struct AnimatorControllerDef {
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransitionDef> transitions;
  std::map<std::string, bool, std::less<>> parameters;  // declared bools with initial values
  std::string defaultState;                             // empty: the first state
};

class Animator {
 public:
  Animator(std::shared_ptr<const ModelAsset> model, AnimatorControllerDef controller,
           const AnimationPlayerSettings& settings = {});

  void setBool(std::string_view name, bool value);
  [[nodiscard]] bool getBool(std::string_view name) const;

  // Switches to the state at once, its clip from the start. Playing the current state
  // again lets it continue. An unknown state name logs one warning and changes nothing.
  void play(std::string_view stateName);
  // Takes due transitions, then advances the clips.
  void update(double dt);

  [[nodiscard]] const std::string& currentState() const;
  [[nodiscard]] const std::vector<NodeTransform>& pose() const { return player_.pose(); }
  [[nodiscard]] const AnimationPlayer& player() const { return player_; }

 private:
  int findState(std::string_view name) const;
  void enter(int state, float fadeSeconds);
  bool clipEnded() const;

  AnimatorControllerDef def_;
  AnimationPlayer player_;
  std::map<std::string, bool, std::less<>> params_;
  int current_ = -1;
  double stateTime_ = 0.0;  // seconds of clip time since the current state was entered
  std::vector<std::string> warnedStates_;
};

}  // namespace bt
