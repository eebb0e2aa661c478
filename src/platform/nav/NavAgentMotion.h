#pragma once
// Internal to bt_nav: what a NavAgent reports (its flags, position, velocity
// and facing), kept the same way by both back ends. Each back end's
// NavAgent::State builds on it and adds the path corridor it walks.

#include <glm/glm.hpp>

#include "platform/nav/NavAgent.h"

namespace bt {

struct NavAgentMotion {
  NavAgentSettings settings;
  bool onMesh = false;
  bool moving = false;
  bool arrived = false;
  NavPathStatus status = NavPathStatus::None;
  glm::vec3 pos{0.0f};
  glm::vec3 end{0.0f};
  glm::vec3 vel{0.0f};
  glm::vec3 facing{0.0f, 0.0f, 1.0f};
  float remaining = 0.0f;

  // Standing still where it is, with no path.
  void clearPath();
  // Walking a new path to `pathEnd`; the caller measures `remaining`.
  void startPath(glm::vec3 pathEnd, NavPathStatus pathStatus);
  // Forgets the last step's velocity; false when this step moves nothing.
  [[nodiscard]] bool beginStep(float dt);
  // After a step from `from` to pos: stops when `stopped`, and takes the
  // velocity and facing from the distance moved.
  void endStep(glm::vec3 from, float dt, bool stopped);
};

}  // namespace bt
