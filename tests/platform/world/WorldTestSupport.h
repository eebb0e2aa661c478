/*
 * Gives tests a gtest fixture that builds a world from JSON text, steps it by hand and records
 * trigger events. load() creates the world if there is none, wraps the given objects into a scene
 * and points the recording components it finds at the fixture's events list; frames() then moves
 * time on, and the lookups fetch objects by name. The text builders at the end produce object
 * snippets in the form load() takes.
 */
#pragma once
// A world with the physics, navigation and animation services, loaded from
// scene text and stepped at a fixed 1/60 s, and a recording component.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/terrain/Terrain.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/Animation.h"
#include "platform/world/AnimatorComponent.h"
#include "platform/world/CharacterController.h"
#include "platform/world/NavMeshAgent.h"
#include "platform/world/TerrainCollider.h"
#include "platform/world/WorldServices.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {

inline std::filesystem::path assetDir() {
  const char* dir = std::getenv("BT_ASSET_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(BT_TEST_ASSET_DIR);
}

// Writes "<label>.enter:<other object>:<other tag>" and ".exit:..." lines.
class TriggerLog : public Component {
 public:
  std::string label;
  // Not owned; while null, events are dropped. It is not reflected, so scene text can't set it and
  // code has to.
  std::vector<std::string>* out = nullptr;
  static void reflect(Reflector<TriggerLog>& r) { r.field("label", &TriggerLog::label); }

 protected:
  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerExit(Collider& other) override { note("exit", other); }

 private:
  void note(const char* what, Collider& other) {
    if (out) out->push_back(label + "." + what + ":" + other.gameObject().name() + ":" + other.tag());
  }
};

struct WorldTest : ::testing::Test {
  // makeWorld() hands the world a pointer to this registry, so the registry has to outlive the
  // world.
  TypeRegistry types;
  TempDir scratch{"bt-world"};
  std::filesystem::path cacheDir = scratch / "cache";
  std::unique_ptr<World> world;
  std::shared_ptr<WorldServices> services;
  LogCapture logs;
  std::vector<std::string> events;

  WorldTest() {
    registerWorldComponents(types);
    types.add<TriggerLog>("TriggerLog");
    types.add<Terrain>("Terrain");
    types.add<RectTransform>("RectTransform");
  }
  ~WorldTest() override {
    // Objects first: their destroy calls reach the services.
    world.reset();
    services.reset();
  }

  // Fills in the directories a caller left empty and turns image loading off whatever the caller
  // asked for.
  void makeWorld(WorldServicesSettings s = {}) {
    world = std::make_unique<World>(WorldSettings{assetDir(), &types});
    if (s.assetDir.empty()) s.assetDir = assetDir();
    if (s.cacheDir.empty()) s.cacheDir = cacheDir;
    s.loadImages = false;
    services = installWorldServices(*world, s);
  }
  // The objects text is one or more JSON objects joined by commas, without the enclosing brackets.
  // A failed ASSERT leaves this method, not the test that called it.
  void load(const std::string& objects) {
    if (!world) makeWorld();
    ASSERT_TRUE(world->loadSceneFromText(R"({ "objects": [ )" + objects + " ] }"));
    for (GameObject* o : world->objects()) {
      for (TriggerLog* t : o->getComponentsInChildren<TriggerLog>(true)) t->out = &events;
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0 / 60.0);
  }
  // The first object with the name wins. A miss records a failure and hands back the first object
  // of the world, so the test can run on and report more.
  GameObject& object(const std::string& name) {
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return *o;
    }
    ADD_FAILURE() << "no object " << name;
    return *world->objects().front();
  }
  template <class T>
  T& get(const std::string& name) {
    T* c = object(name).getComponent<T>();
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  Physics& physics() { return services->physics(); }
};

// Scene snippets.
inline std::string floorBox(const std::string& name = "Floor", float size = 40.0f) {
  // Centre at -0.5 with height 1 puts the top face at y 0; size 40 reaches from -20 to 20 in x and
  // z.
  return R"({ "name": ")" + name + R"(", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "fields": { "size": [)" +
         std::to_string(size) + ", 1, " + std::to_string(size) + "] } } ] }";
}
inline std::string box(const std::string& name, Vec3 pos, Vec3 size, const std::string& tag = "Untagged",
                       bool trigger = false) {
  auto v = [](Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
  };
  return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + v(pos) +
         R"(, "components": [ { "type": "BoxCollider", "fields": { "size": )" + v(size) +
         R"(, "isTrigger": )" + (trigger ? "true" : "false") + " } } ] }";
}

}  // namespace bt::test
