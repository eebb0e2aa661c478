#pragma once
// Model assets by name, and the Model component that shows one on an object.
//
// A model name is a file in models/ under the asset dir, ".glb" added when it
// has no extension ("rabbit", "rabbit.glb"), or, with a slash, a path relative
// to the asset dir ("models/rabbit.glb"), as MeshRenderer names them. Each
// file is loaded once per ModelLibrary (the world's service); a missing or
// broken file is logged once and the component shows nothing.
//
// The Model component keeps the node poses rather than making child objects:
// an Animation or Animator on the same object drives them, otherwise the model
// shows its rest pose. The renderer bridge reads nodeMatrices() (world space,
// one per model node) and draws each node's meshes with its matrix.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/anim/ModelAsset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class ModelLibrary {
 public:
  ModelLibrary(std::filesystem::path assetDir, ModelLoadSettings settings = {});

  // Null (logged once per file) when the file is missing or broken.
  [[nodiscard]] std::shared_ptr<const ModelAsset> get(const std::string& name);
  [[nodiscard]] std::filesystem::path resolve(const std::string& name) const;

 private:
  std::filesystem::path assetDir_;
  ModelCache cache_;
};

// Something that poses a model's nodes (Animation, Animator).
class PoseSource {
 public:
  virtual ~PoseSource() = default;
  [[nodiscard]] virtual const std::vector<NodeTransform>* currentPose() const = 0;
};

class Model : public Component {
 public:
  std::string model;  // asset name

  // The asset, loaded on first use; null when it failed or no name is set.
  [[nodiscard]] std::shared_ptr<const ModelAsset> asset();
  // Local transform of every node as shown now.
  [[nodiscard]] std::span<const NodeTransform> pose();
  // World matrix of every node (object matrix times the node's model-space matrix).
  [[nodiscard]] const std::vector<Mat4>& nodeMatrices();
  // Swaps the asset (the pose source re-binds on its next update).
  void setModel(std::string name);

  void setPoseSource(const PoseSource* source) { source_ = source; }

  static void reflect(Reflector<Model>& r);

 private:
  std::shared_ptr<const ModelAsset> asset_;
  bool tried_ = false;
  const PoseSource* source_ = nullptr;
  std::vector<NodeTransform> rest_;
  std::vector<Mat4> modelSpace_;
  std::vector<Mat4> world_;
};

}  // namespace bt
