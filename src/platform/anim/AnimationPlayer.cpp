/*
 * Plays a model's clips and blends them by layer and weight into one pose. The constructor makes a
 * State for each distinct clip name; play, crossFade and stop change only those states, while
 * update advances times and fades and then has evaluate write pose_. A clip just started therefore
 * doesn't show in the pose until the next update. Calls that change a named clip go through
 * findOrWarn, and the queries use find, which stays silent.
 */
#include "platform/anim/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace bt {

AnimationPlayer::AnimationPlayer(std::shared_ptr<const ModelAsset> model, const AnimationPlayerSettings& settings)
    : model_(std::move(model)), settings_(settings) {
  // An empty model stands in for null, so the other methods can dereference model_ without a test.
  if (!model_) model_ = std::make_shared<const ModelAsset>();
  states_.reserve(model_->clips.size());
  for (const auto& clip : model_->clips) {
    // The first clip of a name wins. States point into the model's clips, which the shared model_
    // keeps alive.
    if (byName_.count(clip.name)) continue;
    State s;
    s.clip = &clip;
    s.info.name = clip.name;
    s.info.length = clip.duration;
    s.info.wrapMode = clip.wrapMode.value_or(settings_.defaultWrapMode);
    byName_.emplace(clip.name, states_.size());
    states_.push_back(s);
  }
  pose_ = model_->restPose();
  if (!settings_.playAutomatically.empty()) play(settings_.playAutomatically);
}

AnimationPlayer::State* AnimationPlayer::find(std::string_view name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &states_[it->second];
}

const AnimationPlayer::State* AnimationPlayer::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &states_[it->second];
}

AnimationPlayer::State* AnimationPlayer::findOrWarn(std::string_view name) {
  State* s = find(name);
  // emplace reports success only for a name not yet in warned_, so a request repeated every frame
  // logs once.
  if (!s && warned_.emplace(name).second) {
    const std::string& path = model_->path;
    log::warning("animation: model '" + (path.empty() ? std::string("(built in code)") : path) +
                 "' has no clip '" + std::string(name) + "'");
  }
  return s;
}

void AnimationPlayer::stopState(State& s) {
  s.info.enabled = false;
  s.info.weight = 0.0f;
  s.info.time = 0.0;
  s.fadeRate = 0.0f;
  s.stopWhenFaded = false;
}

// Stops the other clips of the same layer at once; other layers play on. A clip already enabled
// keeps its time, so calling this every frame doesn't restart it.
void AnimationPlayer::play(std::string_view name) {
  State* s = findOrWarn(name);
  if (!s) return;
  for (State& other : states_) {
    if (&other != s && other.info.enabled && other.info.layer == s->info.layer) stopState(other);
  }
  if (!s->info.enabled) {
    s->info.enabled = true;
    // A clip with negative speed runs backwards, so it starts from its end.
    s->info.time = s->info.speed < 0.0f ? s->info.length : 0.0;
  }
  s->info.weight = 1.0f;
  s->fadeTarget = 1.0f;
  s->fadeRate = 0.0f;
  s->stopWhenFaded = false;
}

void AnimationPlayer::crossFade(std::string_view name, float fadeSeconds) {
  // Written as a negation so that NaN, like 0 and negative times, takes the immediate switch and
  // never reaches the division.
  if (!(fadeSeconds > 0.0f)) {
    play(name);
    return;
  }
  State* s = findOrWarn(name);
  if (!s) return;
  // A fixed rate (full weight per fade time) keeps the fade linear however often the
  // same cross-fade is requested; the locomotion code asks for it every frame.
  const float rate = 1.0f / fadeSeconds;
  for (State& other : states_) {
    if (&other == s || !other.info.enabled || other.info.layer != s->info.layer) continue;
    // The others sink to 0 and keep moving meanwhile; stopWhenFaded has update stop them once they
    // get there.
    other.fadeTarget = 0.0f;
    other.fadeRate = rate;
    other.stopWhenFaded = true;
  }
  if (!s->info.enabled) {
    s->info.enabled = true;
    s->info.weight = 0.0f;
    s->info.time = s->info.speed < 0.0f ? s->info.length : 0.0;
  }
  s->fadeTarget = 1.0f;
  // A clip caught while fading out climbs again from its present weight and time; one at full
  // weight needs no fade.
  s->fadeRate = s->info.weight < 1.0f ? rate : 0.0f;
  s->stopWhenFaded = false;
}

void AnimationPlayer::stop(std::string_view name) {
  if (State* s = findOrWarn(name)) stopState(*s);
}

void AnimationPlayer::stop() {
  for (State& s : states_) stopState(s);
}

bool AnimationPlayer::isPlaying(std::string_view name) const {
  const State* s = find(name);
  return s && s->info.enabled;
}

bool AnimationPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.info.enabled; });
}

bool AnimationPlayer::hasClip(std::string_view name) const { return find(name) != nullptr; }

void AnimationPlayer::setSpeed(std::string_view name, float speed) {
  // A non-finite speed becomes 0, which freezes the clip instead of spoiling its time.
  if (State* s = findOrWarn(name)) s->info.speed = std::isfinite(speed) ? speed : 0.0f;
}

void AnimationPlayer::setLayer(std::string_view name, int layer) {
  if (State* s = findOrWarn(name)) s->info.layer = layer;
}

void AnimationPlayer::setWrapMode(std::string_view name, WrapMode mode) {
  if (State* s = findOrWarn(name)) s->info.wrapMode = mode;
}

void AnimationPlayer::setTime(std::string_view name, double seconds) {
  if (State* s = findOrWarn(name)) s->info.time = std::isfinite(seconds) ? seconds : 0.0;
}

const AnimationStateInfo* AnimationPlayer::state(std::string_view name) const {
  const State* s = find(name);
  return s ? &s->info : nullptr;
}

void AnimationPlayer::update(double dt) {
  // A negative or non-finite step counts as 0, and the pose is still evaluated.
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  bool anyEnded = false;
  for (State& s : states_) {
    auto& info = s.info;
    if (!info.enabled) continue;
    if (s.fadeRate > 0.0f) {
      const float step = s.fadeRate * static_cast<float>(dt);
      // The last step lands exactly on the target, so the weight can't overshoot. A 0.25 s fade
      // has rate 4; with dt 0.1 the weight goes 0, 0.4, 0.8, 1.
      if (std::abs(s.fadeTarget - info.weight) <= step) {
        info.weight = s.fadeTarget;
        s.fadeRate = 0.0f;
      } else {
        info.weight += info.weight < s.fadeTarget ? step : -step;
      }
    }
    info.time += dt * info.speed;
    const double length = info.length;
    switch (info.wrapMode) {
      case WrapMode::Loop:
        if (length > 0.0) {
          info.time = std::fmod(info.time, length);
          // fmod keeps the sign: with length 2, a time of -0.5 stays -0.5 and becomes 1.5 here.
          if (info.time < 0.0) info.time += length;
        } else {
          info.time = 0.0;
        }
        break;
      case WrapMode::ClampForever:
        info.time = std::clamp(info.time, 0.0, length);
        break;
      case WrapMode::Once:
        if (info.time >= length || info.time < 0.0) {
          info.time = std::clamp(info.time, 0.0, length);
          anyEnded = true;
        }
        break;
    }
  }
  for (State& s : states_) {
    // fadeRate is 0 only when no fade is running, so a clip still on its way down isn't cut off.
    if (s.info.enabled && s.stopWhenFaded && s.fadeRate == 0.0f && s.info.weight <= 0.0f) stopState(s);
  }
  evaluate();
  if (!anyEnded) return;
  // The ended clips gave their last frame above; parts that only they drove keep it, the
  // rest goes back to whatever still plays.
  for (State& s : states_) {
    // An ended backward clip was clamped to 0 above; the speed test tells it from a forward clip
    // that is just beginning.
    if (s.info.enabled && s.info.wrapMode == WrapMode::Once &&
        (s.info.time >= s.info.length || (s.info.speed < 0.0f && s.info.time <= 0.0))) {
      stopState(s);
    }
  }
  evaluate();
}

// Blends per part, numbered node * 3 + path, so the rotation of node 2 is part 7. Layers are taken
// from the highest down, and remaining holds how much of the full weight each part still has to
// give. If a higher layer takes 0.6 of a part, a lower one at weight 1 gets 0.4.
void AnimationPlayer::evaluate() {
  const std::size_t parts = model_->nodes.size() * 3;
  // Scratch buffers live in the player so that a frame's update doesn't allocate.
  auto& remaining = scratch_.remaining;
  auto& layerSum = scratch_.layerSum;
  auto& total = scratch_.total;
  auto& accum = scratch_.accum;
  auto& active = scratch_.active;
  remaining.assign(parts, 1.0f);
  layerSum.assign(parts, 0.0f);
  total.assign(parts, 0.0f);
  accum.assign(parts, glm::vec4(0.0f));
  active.clear();
  for (const State& s : states_) {
    if (s.info.enabled && s.info.weight > 0.0f && !s.clip->channels.empty()) active.push_back(&s);
  }
  // With nothing to play, pose_ keeps its last values.
  if (active.empty()) return;
  // The stable sort keeps clips of one layer in state order, so they are summed in the same order
  // each frame.
  std::stable_sort(active.begin(), active.end(),
                   [](const State* a, const State* b) { return a->info.layer > b->info.layer; });

  const auto partOf = [](const AnimationChannel& c) {
    return static_cast<std::size_t>(c.node) * 3 + static_cast<std::size_t>(c.path);
  };
  const auto heldValue = [&](std::size_t part) {
    const NodeTransform& t = pose_[part / 3];
    switch (static_cast<AnimPath>(part % 3)) {
      case AnimPath::Translation:
        return glm::vec4(t.translation, 0.0f);
      case AnimPath::Rotation:
        return xyzwFromQuat(t.rotation);
      case AnimPath::Scale:
        return glm::vec4(t.scale, 0.0f);
    }
    return glm::vec4(0.0f);
  };
  const auto add = [&](std::size_t part, glm::vec4 v, float w) {
    // Quaternions q and -q are the same rotation; keep them on one side before summing.
    if (part % 3 == static_cast<std::size_t>(AnimPath::Rotation) && total[part] > 0.0f &&
        glm::dot(accum[part], v) < 0.0f) {
      v = -v;
    }
    accum[part] += v * w;
    total[part] += w;
  };

  for (std::size_t begin = 0; begin < active.size();) {
    const int layer = active[begin]->info.layer;
    std::size_t end = begin;
    while (end < active.size() && active[end]->info.layer == layer) ++end;

    std::fill(layerSum.begin(), layerSum.end(), 0.0f);
    for (std::size_t i = begin; i < end; ++i) {
      for (const auto& c : active[i]->clip->channels) layerSum[partOf(c)] += active[i]->info.weight;
    }
    for (std::size_t i = begin; i < end; ++i) {
      const State& s = *active[i];
      const float t = static_cast<float>(s.info.time);
      for (const auto& c : s.clip->channels) {
        const std::size_t p = partOf(c);
        if (remaining[p] <= 0.0f) continue;
        // Scales a layer down when its weights exceed what remains: two clips at 0.75 sum to 1.5,
        // the share is 2/3 and each adds 0.5. The divisor is above 0, as active clips have
        // positive weight.
        const float share = std::min(layerSum[p], remaining[p]) / layerSum[p];
        add(p, sampleChannel(c, t), s.info.weight * share);
      }
    }
    // Deducted only after the whole layer is summed, so its clips all share the same remainder.
    for (std::size_t p = 0; p < parts; ++p) {
      if (layerSum[p] > 0.0f) remaining[p] -= std::min(layerSum[p], remaining[p]);
    }
    begin = end;
  }

  for (std::size_t p = 0; p < parts; ++p) {
    // Parts that no clip drives keep their current pose.
    if (total[p] <= 0.0f) continue;
    // The pose held so far fills the rest: a lone clip at weight 0.3 is mixed with 0.7 of it.
    if (remaining[p] > 0.0f) add(p, heldValue(p), remaining[p]);
    const glm::vec4 v = accum[p] / total[p];
    NodeTransform& t = pose_[p / 3];
    switch (static_cast<AnimPath>(p % 3)) {
      case AnimPath::Translation:
        t.translation = glm::vec3(v);
        break;
      case AnimPath::Rotation: {
        const float len = glm::length(v);
        // Opposed rotations can nearly cancel out; the node then keeps its previous rotation.
        if (len > 1e-8f) t.rotation = quatFromXyzw(v / len);
        break;
      }
      case AnimPath::Scale:
        t.scale = glm::vec3(v);
        break;
    }
  }
}

}  // namespace bt
