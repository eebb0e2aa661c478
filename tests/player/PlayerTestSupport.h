/*
 * Builds a game world from JSON text and steps it under a test's control. A test calls load(),
 * which creates the world with its services and kit on first use, then sets input() and advances
 * with frames() or until(), and looks up objects and components by name. The registry, preference
 * store and audio device belong to the fixture and are handed to the world as pointers, so they
 * must outlive it.
 */
#pragma once
// A small game world for player and checkpoint tests: physics, animation,
// the input kit (scripted), a memory preference store and a silent audio
// device, with every game component type registered. Stepped at 1/60 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "level/Register.h"
#include "missions/Register.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/WorldServices.h"
#include "player/Register.h"

namespace bt::test {

// The environment variable wins at run time; without it the directory compiled into the test is
// used.
inline std::filesystem::path gameAssetDir() {
  const char* dir = std::getenv("BT_ASSET_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(BT_TEST_ASSET_DIR);
}

// std::to_string writes six decimals, so 0.02 becomes 0.020000 and anything finer is lost.
inline std::string vec(Vec3 p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// A 40 m floor whose top is at y = 0.
inline std::string floorObject() {
  return R"({ "name": "Floor", "position": [0, -0.5, 0],
    "components": [ { "type": "BoxCollider", "fields": { "size": [40, 1, 40] } } ] })";
}

struct GameWorldTest : ::testing::Test {
  // Declared before the world, which keeps a pointer to it, so it is destroyed later.
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::shared_ptr<WorldServices> services;
  std::unique_ptr<WorldKit> kit;
  // Survives a world.reset() within a test, so stored preferences carry over to the next world.
  MemoryPrefStore prefs;
  NullAudioDevice audio;
  std::filesystem::path assets = gameAssetDir();
  static constexpr double kStep = 1.0 / 60.0;

  GameWorldTest() {
    registerWorldComponents(types);
    registerKitComponents(types);
    registerUiComponents(types);
    registerLevelComponents(types);
    registerMissionComponents(types);
    registerPlayerComponents(types);
  }
  ~GameWorldTest() override {
    // Objects first: their destroy calls reach the services.
    world.reset();
    kit.reset();
    services.reset();
  }

  void makeWorld() {
    world = std::make_unique<World>(WorldSettings{assets, &types});
    WorldServicesSettings s;
    s.assetDir = assets;
    s.loadImages = false;
    services = installWorldServices(*world, s);
    kit = std::make_unique<WorldKit>(*world);
    world->setService<PrefStore>(&prefs);
    world->setService<IAudioDevice>(&audio);
  }
  // Takes JSON objects separated by commas, without the enclosing brackets. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void load(const std::string& objects) {
    if (!world) makeWorld();
    ASSERT_TRUE(world->loadSceneFromText(R"({ "objects": [ )" + objects + " ] }"));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(kStep);
  }
  // Steps until `seconds` of game time have passed since `from`.
  void until(double from, double seconds) {
    while (world->time().time < from + seconds - 1e-9) world->step(kStep);
  }
  double now() const { return world->time().time; }
  ScriptedInput& input() { return kit->input().script(); }

  // Returns the first object with the name in the world's order, or null if there is none.
  GameObject* find(const std::string& name) const {
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return o;
    }
    return nullptr;
  }
  GameObject& object(const std::string& name) const {
    GameObject* o = find(name);
    if (!o) {
      ADD_FAILURE() << "no object " << name;
      // A reference has to be returned, so after recording the failure the first object stands in
      // and the test continues.
      return *world->objects().front();
    }
    return *o;
  }
  template <class T>
  T& get(const std::string& name) const {
    T* c = object(name).getComponent<T>();
    if (!c) ADD_FAILURE() << name << " lacks the component";
    return *c;
  }
  int oneShots(const std::string& sound) const {
    return int(std::count_if(audio.events().begin(), audio.events().end(), [&](const AudioEvent& e) {
      // Compares the file name without folder and extension, so a clip at "a/hop.wav" counts for
      // "hop".
      return e.kind == AudioEventKind::OneShot && std::filesystem::path(e.clipPath).stem() == sound;
    }));
  }
};

// The player character with the rabbit model as its child "Model". `extra`
// adds components (JSON objects, each followed by a comma).
inline std::string playerObject(Vec3 feet, const std::string& extra = "", const std::string& inputFields = "",
                                const std::string& name = "Player") {
  // Components refer to the model by its id "model", while tests find it by its name "Model".
  // inputFields lands right after the mainModel value, so `, "walkSpeed": 5.0` extends the field
  // list and an empty string leaves it valid.
  return R"({ "id": "player", "name": ")" + name + R"(", "tag": "Player", "position": )" + vec(feet) + R"(,
    "components": [
      { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
      { "type": "AudioSource", "fields": { "playOnAwake": false } },
      { "type": "PlayerMove" },
      { "type": "PlayerAnimationC", "fields": { "mainModel": "model", "idle": "idle", "walk": "walk",
        "run": "run", "jump": "jump", "die": "die", "attack": "attack" } },
      )" + extra + R"(
      { "type": "PlayerInputControllerC", "fields": { "mainModel": "model" )" + inputFields + R"( } } ],
    "children": [ { "id": "model", "name": "Model", "components": [
      { "type": "Model", "fields": { "model": "rabbit" } },
      { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })";
}

}  // namespace bt::test
