#pragma once
// The animation player of a model, as a component: sits on an object with a
// Model (or above one: the first Model on the object or its children).
//
//   animation.Play("walk");             // at once; a playing clip continues
//   animation.CrossFade("run");         // default fade (defaultFade seconds)
//   animation["run"].speed = 2.0f;      // per-state playback speed
//   animation["eat"].layer = 1;         // a playing layer-1 clip hides layer 0
//   animation["jump"].wrapMode = WrapMode::Once;
//
// Clips advance after the frame's updates (PostUpdate), by scaled game time,
// so late updates see the new pose. `clip` is the default clip; with
// playAutomatically it plays as soon as the component wakes. Unknown clip
// names log one warning each and change nothing (see AnimationPlayer).

#include <memory>
#include <optional>
#include <string>

#include "platform/anim/AnimationPlayer.h"
#include "platform/world/Model.h"

namespace bt {

class Animation;

// One clip's state, addressed by name: reads and writes go to the player.
class AnimationState {
  static float getSpeed(const AnimationStateInfo& s) { return s.speed; }
  static void setSpeed(AnimationPlayer& p, std::string_view n, float v) { p.setSpeed(n, v); }
  static int getLayer(const AnimationStateInfo& s) { return s.layer; }
  static void setLayer(AnimationPlayer& p, std::string_view n, int v) { p.setLayer(n, v); }
  static WrapMode getWrap(const AnimationStateInfo& s) { return s.wrapMode; }
  static void setWrap(AnimationPlayer& p, std::string_view n, WrapMode v) { p.setWrapMode(n, v); }
  static double getTime(const AnimationStateInfo& s) { return s.time; }
  static void setTime(AnimationPlayer& p, std::string_view n, double v) { p.setTime(n, v); }

 public:
  template <class T, T (*Get)(const AnimationStateInfo&), void (*Set)(AnimationPlayer&, std::string_view, T)>
  class Property {
   public:
    Property& operator=(T v) {
      if (auto* p = owner_->player()) Set(*p, owner_->name_, v);
      return *this;
    }
    operator T() const {
      const AnimationStateInfo* s = owner_->info();
      return s ? Get(*s) : T{};
    }

   private:
    friend class AnimationState;
    explicit Property(AnimationState* o) : owner_(o) {}
    AnimationState* owner_;
  };

  AnimationState(Animation& animation, std::string name);
  AnimationState(const AnimationState& o) : AnimationState(*o.animation_, o.name_) {}
  AnimationState& operator=(const AnimationState&) = delete;

  [[nodiscard]] bool exists() const { return info() != nullptr; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] float length() const;
  [[nodiscard]] float weight() const;
  [[nodiscard]] bool enabled() const;

  Property<float, &getSpeed, &setSpeed> speed{this};
  Property<int, &getLayer, &setLayer> layer{this};
  Property<WrapMode, &getWrap, &setWrap> wrapMode{this};
  Property<double, &getTime, &setTime> time{this};

 private:
  AnimationPlayer* player() const;
  const AnimationStateInfo* info() const;

  Animation* animation_;
  std::string name_;
};

class Animation : public Component, public PoseSource {
 public:
  std::string clip;  // default clip
  bool playAutomatically = true;
  float defaultFade = 0.3f;  // seconds, for CrossFade without a time

  bool Play(std::string_view name);
  bool Play();  // the default clip
  void CrossFade(std::string_view name);
  void CrossFade(std::string_view name, float fadeSeconds);
  void Stop();
  void Stop(std::string_view name);
  [[nodiscard]] bool IsPlaying(std::string_view name) const;
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] bool HasClip(std::string_view name) const;
  [[nodiscard]] AnimationState operator[](std::string_view name) { return AnimationState(*this, std::string(name)); }

  // Null until the model is bound (a missing model leaves it null for good).
  [[nodiscard]] AnimationPlayer* player();
  [[nodiscard]] const AnimationPlayer* player() const;
  [[nodiscard]] Model* model() const { return model_; }
  const std::vector<NodeTransform>* currentPose() const override;

  // Advances by dt seconds (the frame does this).
  void advance(double dt);

  static void reflect(Reflector<Animation>& r);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  bool bind() const;

  mutable Model* model_ = nullptr;
  mutable std::unique_ptr<AnimationPlayer> player_;
  mutable std::shared_ptr<const ModelAsset> boundAsset_;
  mutable bool bindFailed_ = false;
};

}  // namespace bt
