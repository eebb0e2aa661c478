#pragma once
// Models built in code for the player and animator tests: constant-value clips make the
// blend weights readable straight from the pose.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/ModelAsset.h"

namespace bt::test {

inline AnimationChannel channel(int node, AnimPath path, std::vector<float> times, std::vector<glm::vec4> values,
                                Interpolation interp = Interpolation::Linear) {
  AnimationChannel c;
  c.node = node;
  c.path = path;
  c.interpolation = interp;
  c.times = std::move(times);
  c.values = std::move(values);
  return c;
}

inline AnimationClip clip(std::string name, std::vector<AnimationChannel> channels) {
  AnimationClip c;
  c.name = std::move(name);
  c.channels = std::move(channels);
  c.updateDuration();
  return c;
}

// Node 0 "body" (child of nothing), node 1 "head" (child of body).
//  idle:   body at (0,0,0), 1 s
//  walk:   body at (10,0,0), 1 s
//  run:    body x ramps 0 -> 1 over 1 s
//  attack: body at (0,5,0) and head scale 1 -> 2 over 0.5 s
//  nod:    head rotation about x, 0 -> 90 degrees over 1 s
inline std::shared_ptr<const ModelAsset> makeRig() {
  auto m = std::make_shared<ModelAsset>();
  m->path = "rig";
  m->nodes.resize(2);
  m->nodes[0].name = "body";
  m->nodes[1].name = "head";
  m->nodes[1].parent = 0;
  m->nodes[1].rest.translation = {0, 1, 0};
  (void)m->finishHierarchy();
  const glm::vec4 zero(0.0f), walkPos(10, 0, 0, 0), attackPos(0, 5, 0, 0);
  m->clips.push_back(clip("idle", {channel(0, AnimPath::Translation, {0, 1}, {zero, zero})}));
  m->clips.push_back(clip("walk", {channel(0, AnimPath::Translation, {0, 1}, {walkPos, walkPos})}));
  m->clips.push_back(clip("run", {channel(0, AnimPath::Translation, {0, 1}, {zero, glm::vec4(1, 0, 0, 0)})}));
  m->clips.push_back(clip("attack", {channel(0, AnimPath::Translation, {0, 0.5f}, {attackPos, attackPos}),
                                     channel(1, AnimPath::Scale, {0, 0.5f}, {glm::vec4(1, 1, 1, 0), glm::vec4(2, 2, 2, 0)})}));
  const glm::quat q90 = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
  m->clips.push_back(clip("nod", {channel(1, AnimPath::Rotation, {0, 1}, {glm::vec4(0, 0, 0, 1), xyzwFromQuat(q90)})}));
  return m;
}

}  // namespace bt::test
