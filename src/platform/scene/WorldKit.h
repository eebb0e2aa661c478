#pragma once
// Registration of the kit's components (input controls, cameras, audio
// sources, particle systems, mesh renderers) and the services they use.
//
//   registerKitComponents(types);            // with the other areas' types
//   WorldKit kit(world, {});                 // after the world exists, before a scene loads
//   kit.input().setDeviceInput(snapshot);    // each frame, before world.step
//
// WorldKit sets itself up as the world's InputKit and MaterialLibrary services.
// The audio device (IAudioDevice) and the ray caster (RayCaster) are set by
// whoever owns them. Destroy the world before the WorldKit.

#include "platform/core/TypeRegistry.h"
#include "platform/input/InputKit.h"
#include "platform/scene/Material.h"

namespace bt {

class World;

void registerKitComponents(TypeRegistry& types);

struct WorldKitSettings {
  InputKitSettings input;
};

class WorldKit {
 public:
  explicit WorldKit(World& world, WorldKitSettings settings = {});
  WorldKit(const WorldKit&) = delete;
  WorldKit& operator=(const WorldKit&) = delete;

  InputKit& input() { return input_; }
  MaterialLibrary& materials() { return materials_; }

 private:
  InputKit input_;
  MaterialLibrary materials_;
};

}  // namespace bt
