/*
 * Connects the platform's ready-made components and shared services to a world: one function
 * registers the component types by name, and the WorldKit constructor publishes input and
 * materials as services.
 */
#include "platform/scene/WorldKit.h"

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/World.h"
#include "platform/input/OnScreenControls.h"
#include "platform/input/TouchLayout.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/MeshRenderer.h"
#include "platform/scene/ParticleSystem.h"

namespace bt {

void registerKitComponents(TypeRegistry& types) {
  types.add<Joystick>("Joystick");
  types.add<TouchPad>("TouchPad");
  types.add<TouchButton>("TouchButton");
  types.add<FingerOnly>("FingerOnly");
  types.add<TouchLayout>("TouchLayout");
  types.add<Camera>("Camera");
  types.add<FollowCamera>("FollowCamera");
  types.add<AudioSource>("AudioSource");
  types.add<ParticleSystem>("ParticleSystem");
  types.add<MeshRenderer>("MeshRenderer");
}

// The world is handed the addresses of this object's own members, so the kit must stay alive and
// in place while those services are in use.
WorldKit::WorldKit(World& world, WorldKitSettings settings)
    : input_(world, settings.input), materials_(world.assetDir()) {
  world.setService<InputKit>(&input_);
  world.setService<MaterialLibrary>(&materials_);
}

}  // namespace bt
