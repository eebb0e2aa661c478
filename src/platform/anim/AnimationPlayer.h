#pragma once
// Plays a model's clips on one model instance and blends them into a pose.
//
// The rules are the ones the game's components expect:
//  - Each clip has a state: time, speed, weight, layer, wrap mode, enabled.
//  - play(name): the clip plays at weight 1 at once; every other clip of its layer
//    stops. A clip that is already playing continues where it is (no restart).
//  - crossFade(name, t): the clip fades in to weight 1 over t seconds while the other
//    clips of its layer fade out (and stop when they reach 0). Weights move at a fixed
//    rate of 1 per fade time, so asking again every frame doesn't slow the fade and a
//    clip caught half-way needs half the time. A clip already playing continues.
//  - Layers: a higher layer takes its share of the weight first (its weights' sum, at
//    most 1); lower layers share the rest. So a layer-1 clip at weight 1 hides layer 0
//    while it plays; when a Once clip ends it stops and layer 0 shows again.
//  - A node part (translation, rotation or scale) that no playing clip drives keeps the
//    value it was last given (the rest pose at first), so a finished death clip leaves
//    the body where the clip left it.
//  - Unknown clip names log one warning per name and change nothing.
//
// Fades count seconds of update time and are not scaled by a clip's speed. The player
// keeps the model alive through its shared pointer. Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ModelAsset.h"

namespace bt {

struct AnimationPlayerSettings {
  float defaultFadeSeconds = 0.3f;          // crossFade() without a fade time
  WrapMode defaultWrapMode = WrapMode::Loop;  // for clips whose file names none
  std::string playAutomatically;              // clip played at once on construction (a death body's clip)
};

// Read-only view of one clip's state.
struct AnimationStateInfo {
  std::string_view name;
  double time = 0.0;  // seconds into the clip (wrapped for Loop)
  float length = 0.0f;
  float speed = 1.0f;
  float weight = 0.0f;
  int layer = 0;
  WrapMode wrapMode = WrapMode::Loop;
  bool enabled = false;
};

class AnimationPlayer {
 public:
  explicit AnimationPlayer(std::shared_ptr<const ModelAsset> model, const AnimationPlayerSettings& settings = {});

  void play(std::string_view name);
  void crossFade(std::string_view name) { crossFade(name, settings_.defaultFadeSeconds); }
  void crossFade(std::string_view name, float fadeSeconds);
  void stop(std::string_view name);  // stops and rewinds the clip
  void stop();                       // every clip

  [[nodiscard]] bool isPlaying(std::string_view name) const;  // also while fading out
  [[nodiscard]] bool isPlaying() const;                        // any clip
  [[nodiscard]] bool hasClip(std::string_view name) const;

  void setSpeed(std::string_view name, float speed);
  void setLayer(std::string_view name, int layer);
  void setWrapMode(std::string_view name, WrapMode mode);
  void setTime(std::string_view name, double seconds);
  [[nodiscard]] const AnimationStateInfo* state(std::string_view name) const;

  // Advances playing clips by dt seconds (times their speed), runs fades, ends Once
  // clips that reached their end, and recomputes the pose.
  void update(double dt);

  // Local transform of every node (one entry per model node), as of the last update.
  [[nodiscard]] const std::vector<NodeTransform>& pose() const { return pose_; }
  [[nodiscard]] const ModelAsset& model() const { return *model_; }

 private:
  struct State {
    AnimationStateInfo info;
    const AnimationClip* clip = nullptr;
    float fadeTarget = 1.0f;
    float fadeRate = 0.0f;  // weight per second, 0 when no fade runs
    bool stopWhenFaded = false;
  };

  State* find(std::string_view name);
  const State* find(std::string_view name) const;
  State* findOrWarn(std::string_view name);
  void stopState(State& s);
  void evaluate();

  std::shared_ptr<const ModelAsset> model_;
  AnimationPlayerSettings settings_;
  std::vector<State> states_;
  std::map<std::string, std::size_t, std::less<>> byName_;
  std::set<std::string, std::less<>> warned_;
  std::vector<NodeTransform> pose_;
  struct Scratch {
    std::vector<float> remaining, layerSum, total;
    std::vector<glm::vec4> accum;
    std::vector<const State*> active;
  } scratch_;
};

}  // namespace bt
