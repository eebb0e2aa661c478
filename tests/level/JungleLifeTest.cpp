/*
 * Checks the jungle's ambient animals: a bird that flees the rabbit and comes back, a butterfly
 * that stays around its home, and a fish too far from the camera to be switched on. One JungleLife
 * component drives them all from the lists of ids in the scene text. The tests move the rabbit,
 * step time at 30 steps a second and read positions and active flags.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level/JungleLife.h"
#include "level/Register.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/WorldKit.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct LifeScene : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  LogCapture logs;
  LifeScene() {
    registerLevelComponents(types);
    registerKitComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    // The distances carry the tests: the rabbit starts 20 m from the bird's perch at the origin,
    // and the fish is 150 m from the camera.
    const std::string text = R"({"objects": [
      {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 2, -4]},
      {"id": "rabbit", "name": "Rabbit", "position": [20, 0, 0]},
      {"name": "Life", "components": [{"type": "JungleLife", "fields": {
        "Birds": ["bird"], "Butterflies": ["fly"], "Fish": ["farFish"], "Rabbit": "rabbit"}}],
       "children": [
        {"id": "bird", "name": "Bird", "position": [0, 0, 0]},
        {"id": "fly", "name": "Butterfly", "position": [3, 0.7, 3]},
        {"id": "farFish", "name": "FarFish", "position": [150, -0.8, 0]}]}
    ]})";
    EXPECT_TRUE(world->loadSceneFromText(text, "life.json"));
  }
  ~LifeScene() override { world.reset(); }
  void seconds(double s) {
    for (int i = 0, n = int(s * 30 + 0.5); i < n; ++i) world->step(1.0 / 30.0);
  }
  GameObject& object(const char* name) {
    // Walks the world's whole list because the tests also ask for animals that are switched off. A
    // missing name throws, as a reference cannot be empty.
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return *o;
    }
    throw std::runtime_error(name);
  }
};

TEST_F(LifeScene, ABirdTakesOffAsTheRabbitComesByAndIsBackOnceItHasGone) {
  seconds(1.0);
  Transform& bird = object("Bird").transform();
  EXPECT_LT(bird.position().y, 0.1f) << "perched while the rabbit is far";
  // Two metres away on the +x side, so a flight away from the rabbit leads towards negative x.
  object("Rabbit").transform().setPosition({2, 0, 0});
  seconds(2.0);
  EXPECT_GT(bird.position().y, 3.0f) << "up and away";
  EXPECT_LT(bird.position().x, -5.0f) << "away from the rabbit";
  seconds(10.0);
  EXPECT_FALSE(object("Bird").activeSelf()) << "out of sight while the rabbit stays";
  object("Rabbit").transform().setPosition({40, 0, 0});
  // Half a second is too short for the flight home to be watched: the bird has to be on and on its
  // perch again almost at once.
  seconds(0.5);
  EXPECT_TRUE(object("Bird").activeSelf());
  EXPECT_LT(glm::length(bird.position()), 0.1f) << "back on its perch";
}

TEST_F(LifeScene, OnlyAnimalsNearTheCameraAreOnAndTheyStayNearWhereTheyLive) {
  // Vec3 with one number fills all three axes. The bounds start inside out, so the first sample
  // sets both.
  Vec3 lowest{1e9f}, highest{-1e9f};
  for (int i = 0; i < 60; ++i) {
    // 0.25 * 30 is 7.5 steps, which rounds up to 8, so the 60 samples cover 16 seconds.
    seconds(0.25);
    const Vec3 p = object("Butterfly").transform().position();
    lowest = glm::min(lowest, p);
    highest = glm::max(highest, p);
  }
  EXPECT_FALSE(object("FarFish").activeSelf()) << "150 m away: not updated, not drawn";
  EXPECT_GT(highest.x - lowest.x, 1.0f) << "it flutters about";
  // The two corners of the box around the sampled path are measured from the butterfly's home, so
  // drifting off in one direction would show.
  EXPECT_LT(glm::length(highest - Vec3(3, 0.7f, 3)), 4.0f);
  EXPECT_LT(glm::length(lowest - Vec3(3, 0.7f, 3)), 4.0f);
  EXPECT_GT(lowest.y, 0.3f) << "over the grass, never in it";
}

}  // namespace
}  // namespace bt::test
