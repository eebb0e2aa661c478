#pragma once
// Math types the game uses: glm, Y up, right-handed, metres, degrees in the API
// where the scene data speaks degrees.

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace bt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA in 0..1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
  Vec4 vec() const { return {r, g, b, a}; }
};

// The game's forward is +Z (a model faces +Z at rest).
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

inline Quat quatFromEulerDegrees(const Vec3& e) {
  // Applied as Z, then X, then Y (yaw last), as the editor-style data expects.
  const Vec3 r = glm::radians(e);
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

inline Vec3 eulerDegreesFromQuat(const Quat& q) {
  // Inverse of quatFromEulerDegrees (Y * X * Z order).
  const glm::mat3 m = glm::mat3_cast(q);
  Vec3 e;
  const float sx = -m[2][1];
  e.x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
  if (std::abs(sx) < 0.9999f) {
    e.y = std::atan2(m[2][0], m[2][2]);
    e.z = std::atan2(m[0][1], m[1][1]);
  } else {
    e.y = std::atan2(-m[0][2], m[0][0]);
    e.z = 0.0f;
  }
  return glm::degrees(e);
}

// A rotation that looks along `forward` with `up` as the up hint (+Z is forward).
inline Quat lookRotation(Vec3 forward, Vec3 up = kUp) {
  if (glm::dot(forward, forward) < 1e-12f) return Quat(1, 0, 0, 0);
  forward = glm::normalize(forward);
  Vec3 right = glm::cross(up, forward);
  if (glm::dot(right, right) < 1e-12f) {
    right = glm::cross(std::abs(forward.y) < 0.9f ? kUp : kForward, forward);
  }
  right = glm::normalize(right);
  const Vec3 realUp = glm::cross(forward, right);
  glm::mat3 m(right, realUp, forward);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace bt
