/*
 * Evaluates keyframed channels and checks whole clips. sampleChannel clamps the time to the key
 * range, finds the segment around it by binary search and interpolates in the channel's mode;
 * keyValue hides the three-value layout of CubicSpline and finish normalises rotations.
 * sampleChannel doesn't check its channel: its indexing rests on the counts and key order that
 * validateClip tests.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace bt {

// The product is translation * rotation * scale, so a point is scaled first, then rotated, then
// moved.
glm::mat4 NodeTransform::matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), translation);
  m *= glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

void AnimationClip::updateDuration() {
  duration = 0.0f;
  for (const auto& c : channels) {
    // Reading only the last key relies on ascending times; a clip without keys gets duration 0.
    if (!c.times.empty()) duration = std::max(duration, c.times.back());
  }
}

namespace {

glm::vec4 keyValue(const AnimationChannel& c, std::size_t key) {
  return c.interpolation == Interpolation::CubicSpline ? c.values[key * 3 + 1] : c.values[key];
}

glm::vec4 finish(const AnimationChannel& c, glm::vec4 v) {
  if (c.path != AnimPath::Rotation) return v;
  float len = glm::length(v);
  // A length near zero gives the identity rotation instead of a division by almost nothing.
  return len > 1e-8f ? v / len : glm::vec4(0, 0, 0, 1);
}

}  // namespace

glm::vec4 sampleChannel(const AnimationChannel& c, float t) {
  const std::size_t n = c.times.size();
  // A finite t that passes both end tests lies strictly between the first and last key, so k1
  // below is at least 1 and less than n.
  if (n == 1 || t <= c.times.front()) return finish(c, keyValue(c, 0));
  if (t >= c.times.back()) return finish(c, keyValue(c, n - 1));

  // First key strictly after t: the segment is [k0, k1).
  const auto it = std::upper_bound(c.times.begin(), c.times.end(), t);
  const std::size_t k1 = static_cast<std::size_t>(it - c.times.begin());
  const std::size_t k0 = k1 - 1;
  const float t0 = c.times[k0];
  const float span = c.times[k1] - t0;
  // With keys at 1 s and 3 s and t = 1.5, k0 is 0, k1 is 1, span is 2 and u is 0.25.
  const float u = span > 0.0f ? (t - t0) / span : 0.0f;

  switch (c.interpolation) {
    case Interpolation::Step:
      return finish(c, c.values[k0]);
    case Interpolation::Linear: {
      if (c.path == AnimPath::Rotation) {
        // glTF asks for spherical interpolation along the shorter arc.
        glm::quat a = quatFromXyzw(c.values[k0]);
        glm::quat b = quatFromXyzw(c.values[k1]);
        if (glm::dot(a, b) < 0.0f) b = -b;
        return finish(c, xyzwFromQuat(glm::slerp(a, b, u)));
      }
      return glm::mix(c.values[k0], c.values[k1], u);
    }
    case Interpolation::CubicSpline: {
      const glm::vec4 p0 = c.values[k0 * 3 + 1];
      // glTF tangents are per second; multiplying by span fits them to u, which runs from 0 to 1.
      const glm::vec4 m0 = c.values[k0 * 3 + 2] * span;
      const glm::vec4 p1 = c.values[k1 * 3 + 1];
      const glm::vec4 m1 = c.values[k1 * 3 + 0] * span;
      const float u2 = u * u;
      const float u3 = u2 * u;
      return finish(c, (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 +
                           (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1);
    }
  }
  return finish(c, keyValue(c, 0));
}

std::string validateClip(const AnimationClip& clip, int nodeCount) {
  for (std::size_t i = 0; i < clip.channels.size(); ++i) {
    const auto& c = clip.channels[i];
    const std::string where = "clip '" + clip.name + "' channel " + std::to_string(i);
    if (c.node < 0 || c.node >= nodeCount) return where + ": node index out of range";
    if (c.times.empty()) return where + ": no keyframes";
    // Two CubicSpline keys need six values.
    const std::size_t per = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
    if (c.values.size() != c.times.size() * per) {
      return where + ": " + std::to_string(c.values.size()) + " values for " +
             std::to_string(c.times.size()) + " keyframes";
    }
    for (std::size_t k = 0; k < c.times.size(); ++k) {
      if (!std::isfinite(c.times[k]) || c.times[k] < 0.0f) return where + ": bad keyframe time";
      // Equal times are refused as well, so each segment has a span above 0.
      if (k > 0 && !(c.times[k] > c.times[k - 1])) return where + ": keyframe times not increasing";
    }
    for (const auto& v : c.values) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w)) {
        return where + ": non-finite value";
      }
    }
  }
  return {};
}

}  // namespace bt
