/*
 * Builds the services of one World in dependency order and takes them down in reverse. The model
 * library and the ray caster are handed to the world as bare pointers, while WorldServices keeps
 * the ownership. The ray caster works on the Physics object made just before it, so it can neither
 * be built earlier nor outlive it. Component registration is a separate step that touches no
 * service.
 */
#include "platform/world/WorldServices.h"

#include "platform/world/Animation.h"
#include "platform/world/AnimatorComponent.h"
#include "platform/world/CharacterController.h"
#include "platform/world/NavMeshAgent.h"
#include "platform/world/TerrainCollider.h"

namespace bt {

WorldServices::WorldServices(World& world, const WorldServicesSettings& settings) {
  ModelLoadSettings modelSettings;
  modelSettings.loadImages = settings.loadImages;
  models_ = std::make_unique<ModelLibrary>(settings.assetDir, modelSettings);
  // Registered before the other services are built, so the library can already be looked up in the
  // world while they construct.
  world.setService<ModelLibrary>(models_.get());
  physics_ = std::make_unique<Physics>(world, settings.physics);
  NavigationSettings nav;
  nav.mesh = settings.navMesh;
  nav.cacheDir = settings.cacheDir;
  navigation_ = std::make_unique<Navigation>(world, nav);
  animation_ = std::make_unique<AnimationSystem>(world);
  rayCaster_ = std::make_unique<PhysicsRayCaster>(*physics_);
  world.setService<RayCaster>(rayCaster_.get());
  foliage_ = std::make_unique<FoliageFade>(world);
}

WorldServices::~WorldServices() {
  // Mirrors the constructor backwards: rayCaster_ holds a reference to *physics_, so it has to go
  // first.
  foliage_.reset();
  rayCaster_.reset();
  animation_.reset();
  navigation_.reset();
  physics_.reset();
  models_.reset();
}

void registerWorldComponents(TypeRegistry& types) {
  types.add<Collider>("Collider");
  types.add<BoxCollider>("BoxCollider");
  types.add<SphereCollider>("SphereCollider");
  types.add<CapsuleCollider>("CapsuleCollider");
  types.add<MeshCollider>("MeshCollider");
  types.add<TerrainCollider>("TerrainCollider");
  types.add<CharacterController>("CharacterController");
  types.add<NavMeshAgent>("NavMeshAgent");
  types.add<Model>("Model");
  types.add<Animation>("Animation");
  types.add<AnimatorComponent>("Animator");
  types.add<Foliage>("Foliage");
}

std::shared_ptr<WorldServices> installWorldServices(World& world, const WorldServicesSettings& settings) {
  return std::make_shared<WorldServices>(world, settings);
}

}  // namespace bt
