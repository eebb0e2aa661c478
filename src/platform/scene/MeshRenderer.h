#pragma once
// What a scene object looks like: a model asset drawn with a material. Plain
// data that the renderer bridge reads; this component draws nothing itself.

#include <filesystem>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/Material.h"

namespace bt {

class MeshRenderer : public Component {
 public:
  std::string model;   // assets/models/<model>.glb
  Material material;   // absent: the model's own textures, untinted
  bool twoSided = false;

  // assets/models/<model> with ".glb" added when there is no extension.
  [[nodiscard]] std::filesystem::path modelPath(const std::filesystem::path& assetDir) const;

  static void reflect(Reflector<MeshRenderer>& r);
};

}  // namespace bt
