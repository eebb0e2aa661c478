#pragma once
// Node animation clips: keyframed translation, rotation and scale of a model's nodes.
//
// Clips are plain data so that they can come from a glTF file (ModelLoader) or be
// written in code for UI and camera objects (a one-node "model").

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bt {

// Local transform of one node. Rotation is a unit quaternion.
struct NodeTransform {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  [[nodiscard]] glm::mat4 matrix() const;
};

enum class AnimPath { Translation, Rotation, Scale };
enum class Interpolation { Linear, Step, CubicSpline };

// How a playing clip behaves at its end.
//  Loop: starts over.  Once: stops at its end, giving way to whatever else plays.
//  ClampForever: holds its last frame and keeps playing (at its weight) until stopped.
enum class WrapMode { Loop, Once, ClampForever };

struct AnimationChannel {
  int node = -1;  // index into the model's nodes
  AnimPath path = AnimPath::Translation;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> times;  // seconds, strictly increasing
  // One entry per key (three per key for CubicSpline: in-tangent, value, out-tangent).
  // Translation/scale use xyz; rotation stores the quaternion as (x, y, z, w).
  std::vector<glm::vec4> values;
};

struct AnimationClip {
  std::string name;
  float duration = 0.0f;  // the last key time over all channels
  std::vector<AnimationChannel> channels;
  // Wrap mode the file asks for (glTF extras "wrapMode": "loop" | "once" | "clampForever").
  std::optional<WrapMode> wrapMode;

  // Recomputes duration from the channels' key times.
  void updateDuration();
};

// Samples a channel at time t (clamped to its key range). For rotation the result is a
// normalised quaternion in (x, y, z, w). Precondition: the channel has at least one key
// and values match times (as the loader guarantees).
[[nodiscard]] glm::vec4 sampleChannel(const AnimationChannel& channel, float t);

[[nodiscard]] inline glm::quat quatFromXyzw(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
[[nodiscard]] inline glm::vec4 xyzwFromQuat(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

// Checks that a clip is well formed for a model with nodeCount nodes: node indices in
// range, increasing times, value counts matching. Returns an empty string when it is.
[[nodiscard]] std::string validateClip(const AnimationClip& clip, int nodeCount);

}  // namespace bt
