#pragma once
// Physics, navigation and animation for a World, as services and components.
//
//   TypeRegistry types; registerWorldComponents(types);
//   World world({assetDir, &types});
//   auto services = installWorldServices(world, {.assetDir = assetDir, .cacheDir = dataDir / "cache"});
//   ... world.service<Physics>(), world.service<Navigation>(), world.service<ModelLibrary>(),
//       world.service<RayCaster>() (the follow camera's wall test)
//
// The returned object owns the services. It hooks them into the world's frame
// and must outlive the World (its objects' destroy calls reach the services,
// and the services never touch the world again once destroyed): destroy the
// world first, then the services. Per frame:
// colliders sync at frame start; after the updates agents move, then clips
// advance; after late update colliders sync again, triggers are delivered and
// foliage fades out of the camera's way (Foliage.h).

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/world/Foliage.h"
#include "platform/world/Model.h"
#include "platform/world/Navigation.h"
#include "platform/world/Physics.h"

namespace bt {

class Animation;
class AnimatorComponent;

// Advances the world's Animation and Animator components after the updates.
class AnimationSystem {
 public:
  explicit AnimationSystem(World& world);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void step(double scaledDt, double unscaledDt);
  void enroll(Animation& a);
  void withdraw(Animation& a);
  void enroll(AnimatorComponent& a);
  void withdraw(AnimatorComponent& a);

 private:
  World* world_;
  std::vector<Animation*> animations_;
  std::vector<AnimatorComponent*> animators_;
  int system_ = 0;
};

// Bake settings matched to the default CharacterController: no ledge on a
// path is higher than the capsule's step offset, no slope steeper than its limit.
[[nodiscard]] inline NavMeshSettings characterNavMeshSettings() {
  NavMeshSettings s;
  s.maxClimb = 0.3f;
  s.maxSlopeDegrees = 45.0f;
  s.agentRadius = 0.4f;
  s.agentHeight = 1.8f;
  return s;
}

struct WorldServicesSettings {
  std::filesystem::path assetDir;  // models/ lives here
  std::filesystem::path cacheDir;  // navigation bakes; empty: no cache
  bool loadImages = true;          // headless runs may skip decoding textures
  NavMeshSettings navMesh = characterNavMeshSettings();
  PhysicsWorldSettings physics;
};

class WorldServices {
 public:
  WorldServices(World& world, const WorldServicesSettings& settings);
  ~WorldServices();

  Physics& physics() { return *physics_; }
  Navigation& navigation() { return *navigation_; }
  ModelLibrary& models() { return *models_; }
  AnimationSystem& animation() { return *animation_; }

 private:
  std::unique_ptr<ModelLibrary> models_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Navigation> navigation_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<PhysicsRayCaster> rayCaster_;
  std::unique_ptr<FoliageFade> foliage_;
};

// Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// TerrainCollider, CharacterController, NavMeshAgent, Model, Animation, Animator,
// Foliage.
void registerWorldComponents(TypeRegistry& types);
[[nodiscard]] std::shared_ptr<WorldServices> installWorldServices(World& world, const WorldServicesSettings& settings);

}  // namespace bt
