#pragma once
// An animator: a state machine over clips, driven by named bool parameters and
// by playing a named state (the minimap's "mapshow", the rating dialog's
// "StopRateUs"). Registered for scenes under the name "Animator".
//
// Scene data describes the machine (states, transitions, parameters; see
// Animator.h for the rules). The clips come from the Model on the object when
// there is one; otherwise from `clips`, keyframes of the object's own local
// transform (a UI panel sliding in), which the animator then writes each frame.
// On a UI element (an object with a RectTransform) positions are its anchored
// position (x, y in canvas units; z unused). Parts (positions, rotations,
// scales) that no clip animates are never written and keep their values; a
// part that some clips animate and the current one doesn't holds its value.
//
// Advances after the frame's updates, by scaled game time, or real time with
// unscaledTime (UI that must move while the game is paused).

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/world/Model.h"

namespace bt {

class RectTransform;

struct AnimatorStateData {
  std::string name;
  std::string clip;
  bool loop = false;
  float speed = 1.0f;
  static void reflect(Reflector<AnimatorStateData>& r);
};

struct AnimatorTransitionData {
  std::string from;  // empty: any state
  std::string to;
  std::string parameter;  // empty: when the from-state's clip has ended
  bool value = true;
  float fade = 0.0f;
  static void reflect(Reflector<AnimatorTransitionData>& r);
};

struct AnimatorParameterData {
  std::string name;
  bool value = false;
  static void reflect(Reflector<AnimatorParameterData>& r);
};

// Keyframes of the object's own transform; each list is empty or one entry per time.
struct TransformClipData {
  std::string name;
  std::vector<float> times;
  std::vector<Vec3> positions;
  std::vector<Vec3> rotations;  // Euler degrees
  std::vector<Vec3> scales;
  static void reflect(Reflector<TransformClipData>& r);
};

class AnimatorComponent : public Component, public PoseSource {
 public:
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorTransitionData> transitions;
  std::vector<AnimatorParameterData> parameters;
  std::string defaultState;
  std::vector<TransformClipData> clips;
  bool unscaledTime = false;

  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  void Play(std::string_view state);
  [[nodiscard]] std::string currentState() const;

  [[nodiscard]] Animator* animator() { return animator_.get(); }
  const std::vector<NodeTransform>* currentPose() const override;
  void advance(double scaledDt, double unscaledDt);

  static void reflect(Reflector<AnimatorComponent>& r);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void build();

  Model* model_ = nullptr;
  std::unique_ptr<Animator> animator_;
  bool ownTransform_ = false;  // the clips move this object's transform
  RectTransform* rect_ = nullptr;
  bool animates_[3] = {false, false, false};  // position, rotation, scale
  std::shared_ptr<const ModelAsset> ownModel_;
};

}  // namespace bt
