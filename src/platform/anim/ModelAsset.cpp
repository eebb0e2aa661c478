/*
 * Provides the lookups and hierarchy work on a model, plus the cache that shares loaded models by
 * path. finishHierarchy() turns parent indices into child lists and a parents-first order, which
 * computeWorldMatrices() relies on to finish in one pass. withClipsFrom() matches nodes by name to
 * carry clips over to a copy of a model. ModelCache guards its map with a mutex but loads outside
 * it.
 */
#include "platform/anim/ModelAsset.h"

#include <filesystem>

#include "platform/log/Log.h"

namespace bt {

int ModelAsset::findNode(std::string_view name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into clips, so adding a clip may invalidate it.
const AnimationClip* ModelAsset::findClip(std::string_view name) const {
  for (const auto& c : clips) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::vector<NodeTransform> ModelAsset::restPose() const {
  std::vector<NodeTransform> pose;
  pose.reserve(nodes.size());
  for (const auto& n : nodes) pose.push_back(n.rest);
  return pose;
}

std::string ModelAsset::finishHierarchy() {
  const int count = static_cast<int>(nodes.size());
  // Child lists are rebuilt from the parent indices, so a second call doesn't double them.
  for (auto& n : nodes) n.children.clear();
  for (int i = 0; i < count; ++i) {
    const int p = nodes[i].parent;
    if (p < -1 || p >= count || p == i) {
      return "node " + std::to_string(i) + " has a bad parent index " + std::to_string(p);
    }
    if (p >= 0) nodes[p].children.push_back(i);
  }
  order.clear();
  order.reserve(nodes.size());
  for (int i = 0; i < count; ++i) {
    if (nodes[i].parent < 0) order.push_back(i);
  }
  // Breadth-first from the roots; nodes never reached sit on a parent cycle.
  for (std::size_t k = 0; k < order.size(); ++k) {
    // order is its own queue and grows while the outer loop walks it by index.
    for (int c : nodes[order[k]].children) order.push_back(c);
  }
  // With root 0 and nodes 1 and 2 as each other's parent, order holds 1 entry of 3.
  if (order.size() != nodes.size()) return "the node hierarchy has a cycle";
  return {};
}

void computeWorldMatrices(const ModelAsset& model, std::span<const NodeTransform> local,
                          std::vector<glm::mat4>& world) {
  world.resize(model.nodes.size());
  for (int i : model.order) {
    // Nodes beyond the end of local fall back to their rest transform.
    const glm::mat4 m = static_cast<std::size_t>(i) < local.size() ? local[i].matrix()
                                                                   : model.nodes[i].rest.matrix();
    const int p = model.nodes[i].parent;
    world[i] = p >= 0 ? world[p] * m : m;
  }
}

std::shared_ptr<const ModelAsset> withClipsFrom(const ModelAsset& model, const ModelAsset& clipSource) {
  auto out = std::make_shared<ModelAsset>(model);
  // Maps each source node index to the model's node of the same name, or -1.
  std::vector<int> target(clipSource.nodes.size(), -1);
  for (std::size_t i = 0; i < clipSource.nodes.size(); ++i) target[i] = model.findNode(clipSource.nodes[i].name);
  std::vector<bool> warned(clipSource.nodes.size(), false);
  const std::string into = "animation: clips of '" + clipSource.path + "' on '" + model.path + "': ";
  for (const AnimationClip& clip : clipSource.clips) {
    if (out->findClip(clip.name)) {
      log::warning(into + "clip '" + clip.name + "' exists already; skipped");
      continue;
    }
    AnimationClip copy = clip;
    // Keeping a channel also rewrites its node index, so the predicate changes the elements it
    // keeps.
    std::erase_if(copy.channels, [&](AnimationChannel& c) {
      const bool valid = c.node >= 0 && static_cast<std::size_t>(c.node) < target.size();
      if (valid && target[c.node] >= 0) {
        c.node = target[c.node];
        return false;
      }
      if (valid && !warned[c.node]) {
        warned[c.node] = true;
        log::warning(into + "no node '" + clipSource.nodes[c.node].name + "'; its channels are dropped");
      }
      return true;
    });
    out->clips.push_back(std::move(copy));
  }
  return out;
}

ModelLoadResult ModelCache::load(const std::string& path) {
  std::error_code ec;
  // The normalized absolute path makes "a/../m.glb" and "m.glb" share one entry.
  std::string key = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) key = path;
  {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
  }
  // Loading runs unlocked so that two workers can load different files at once; if both
  // load the same file the first one stored wins.
  ModelLoadResult result = loadModel(path, settings_);
  std::lock_guard lock(mutex_);
  // emplace keeps an existing entry, so a thread that lost the race returns the winner's model and
  // logs nothing.
  auto [it, inserted] = entries_.emplace(key, result);
  if (inserted && !result.ok()) log::error(result.error());
  return it->second;
}

// Models still held elsewhere live on through their shared pointers; failed loads are forgotten
// too and will be tried again.
void ModelCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::size_t ModelCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace bt
