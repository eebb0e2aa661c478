#pragma once
// A model as loaded from a glTF 2.0 file: a node hierarchy of rigid parts, their meshes,
// images and node animation clips. Immutable once loaded; shared between instances
// through std::shared_ptr<const ModelAsset>.

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/render/MeshData.h"

namespace bt {

struct ModelNode {
  std::string name;
  int parent = -1;  // index into ModelAsset::nodes, -1 for a root
  std::vector<int> children;
  NodeTransform rest;      // local transform without animation
  std::vector<int> meshes;  // indices into ModelAsset::meshes drawn at this node
};

// One drawable part (a glTF primitive). Vertex colours already carry the material's
// base colour; the texture (when there is one) is multiplied on top.
struct ModelMesh {
  MeshData data;
  int image = -1;  // base colour texture: index into ModelAsset::images, -1 for none
  bool doubleSided = false;
  bool blend = false;  // material alpha mode BLEND
};

struct ModelAsset {
  std::string path;  // the file it came from (empty for models built in code)
  std::vector<ModelNode> nodes;
  std::vector<int> order;  // every node, parents before their children
  std::vector<ModelMesh> meshes;
  std::vector<ImageData> images;  // decoded RGBA; an image that failed to decode is empty
  std::vector<AnimationClip> clips;

  // Index of the first node with this name, -1 when none.
  [[nodiscard]] int findNode(std::string_view name) const;
  // The clip with this name, nullptr when none.
  [[nodiscard]] const AnimationClip* findClip(std::string_view name) const;
  [[nodiscard]] std::vector<NodeTransform> restPose() const;

  // Fills parent links' order after nodes were set up in code (the loader does this
  // itself). Returns an error string for a broken hierarchy (a cycle, a second parent,
  // an index out of range), empty when fine.
  [[nodiscard]] std::string finishHierarchy();
};

// Model-space matrices of every node for the given local transforms (one per node).
void computeWorldMatrices(const ModelAsset& model, std::span<const NodeTransform> local,
                          std::vector<glm::mat4>& world);

// A copy of `model` that also holds the clips of `clipSource`, their channels moved to
// the nodes of the same name (for clips kept in their own file, or shared between
// characters built alike). Channels on nodes that `model` lacks are dropped, and a clip
// whose name `model` already has is skipped; both are logged once as warnings.
[[nodiscard]] std::shared_ptr<const ModelAsset> withClipsFrom(const ModelAsset& model, const ModelAsset& clipSource);

class [[nodiscard]] ModelLoadResult {
 public:
  static ModelLoadResult success(std::shared_ptr<const ModelAsset> model) {
    ModelLoadResult r;
    r.model_ = std::move(model);
    return r;
  }
  static ModelLoadResult failure(std::string error) {
    ModelLoadResult r;
    r.error_ = std::move(error);
    return r;
  }

  [[nodiscard]] bool ok() const { return model_ != nullptr; }
  explicit operator bool() const { return ok(); }
  // The model; nullptr when loading failed.
  [[nodiscard]] const std::shared_ptr<const ModelAsset>& model() const { return model_; }
  // Why loading failed; always names the file. Empty on success.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::shared_ptr<const ModelAsset> model_;
  std::string error_;
};

struct ModelLoadSettings {
  bool loadImages = true;  // decode base colour textures (headless runs may skip them)
};

// Loads a .gltf (JSON, buffers/images embedded or beside it) or .glb file; the format is
// told by the file's first bytes, not its extension. Never throws; a broken or missing
// file gives a failed result whose error names the file. Non-fatal oddities (an
// unsupported primitive mode, a morph weight channel) are logged as warnings.
// Safe to call from a worker thread.
ModelLoadResult loadModel(const std::string& path, const ModelLoadSettings& settings = {});
// The same from bytes in memory; `name` stands for the file in messages and baseDir is
// where referenced buffers and images are looked up.
ModelLoadResult loadModelFromMemory(std::span<const std::uint8_t> bytes, const std::string& name,
                                    const std::string& baseDir,
                                    const ModelLoadSettings& settings = {});

// Loads each path once and hands out the shared asset afterwards. A failed load is
// remembered too (and logged once as an error), so a broken file doesn't spam the log
// every time a scene asks for it. Thread-safe.
class ModelCache {
 public:
  explicit ModelCache(ModelLoadSettings settings = {}) : settings_(settings) {}

  ModelLoadResult load(const std::string& path);
  void clear();
  [[nodiscard]] std::size_t size() const;

 private:
  ModelLoadSettings settings_;
  mutable std::mutex mutex_;
  std::map<std::string, ModelLoadResult, std::less<>> entries_;
};

}  // namespace bt
