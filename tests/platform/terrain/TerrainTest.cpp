/*
 * Loads a small scene with one terrain and one scatter, then checks both against the terrain's own
 * height queries. The fixture writes a one-object prefab into a temporary folder that serves as
 * the world's asset folder, so the scatter has something to place. Terrain queries take world
 * positions, whereas the scene's shapes and the mesh are relative to the ground object at (10, 2,
 * 0).
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/World.h"
#include "platform/terrain/Scatter.h"
#include "platform/terrain/Terrain.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// Sits on the prefab's root, so counting these components counts the trees that were really
// created.
class Marker : public Component {};

struct TerrainFixture : ::testing::Test {
  TypeRegistry types;
  TempDir scratch{"bt-terrain"};
  std::filesystem::path dir = scratch.path();
  std::unique_ptr<World> world;
  LogCapture logs;
  TerrainFixture() {
    registerTerrainComponents(types);
    types.add<Marker>("Marker");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs" / "tree.json") << R"({"root": {"name": "Tree", "components": [ {"type": "Marker"} ]}})";
    world = std::make_unique<World>(WorldSettings{dir, &types});
  }
  ~TerrainFixture() override {
    // Members are destroyed in reverse order, which would end the log capture before the world.
    // Resetting here takes the world down while the capture still exists.
    world.reset();
  }
};

const char* kScene = R"({"objects": [
  {"id": "t", "name": "Ground", "position": [10, 2, 0], "components": [ {"type": "Terrain", "fields": {
     "size": 60, "cells": 30, "seed": 3, "hillHeight": 6,
     "flats": [ {"center": [0, 0], "radius": 6, "height": 1} ],
     "paths": [ {"points": [[0, 0], [20, 20]], "width": 3} ],
     "pondCenter": [-15, 10], "pondRadius": 5, "pondDepth": 2 }} ]},
  {"name": "Trees", "components": [ {"type": "Scatter", "fields": {
     "terrain": "t", "prefabs": ["prefabs/tree.json"], "count": 40, "seed": 5,
     "areaCenter": [10, 0], "areaSize": [50, 50], "spacing": 3, "keepOff": 1 }} ]}
]})";

TEST_F(TerrainFixture, HeightsFollowTheShapesAndMatchTheMesh) {
  ASSERT_TRUE(world->loadSceneFromText(kScene));
  auto* t = world->findObjectOfType<Terrain>();
  // Clearing: flat at its height (object y 2 + 1).
  EXPECT_NEAR(t->heightAt(10, 0), 3.0f, 1e-3f);
  // This point is about 2.8 from the clearing's centre, inside its radius of 6, but also on the
  // path that starts there, hence the wider tolerance.
  EXPECT_NEAR(t->heightAt(12, 2), 3.0f, 0.05f);
  // The pond's middle lies below the water line.
  EXPECT_LT(t->heightAt(-5, 10), t->waterLevel());
  // Every mesh vertex sits on heightAt (object space + position).
  const MeshData& m = t->mesh();
  ASSERT_EQ(m.vertices.size(), 30u * 30u * 6u);
  // 97 leaves a remainder of 1 when divided by 6, so the samples step through all six corners of a
  // cell's two triangles instead of hitting the same one each time.
  for (std::size_t i = 0; i < m.vertices.size(); i += 97) {
    const Vec3 p = m.vertices[i].position + Vec3(10, 2, 0);
    EXPECT_NEAR(t->heightAt(p.x, p.z), p.y, 1e-3f);
    EXPECT_GT(m.vertices[i].normal.y, 0.0f);  // faces up
  }
}

TEST_F(TerrainFixture, ScatterIsDeterministicKeepsItsSpacingAndStaysOffPaths) {
  ASSERT_TRUE(world->loadSceneFromText(kScene));
  // A copy of the list, since the scene is loaded again below and the second result is compared
  // with it.
  auto first = world->findObjectOfType<Scatter>()->placed();
  ASSERT_GT(first.size(), 20u);
  auto* t = world->findObjectOfType<Terrain>();
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Slightly less than the scene's keepOff of 1, so a tree right at the limit does not fail
    // through rounding.
    EXPECT_FALSE(t->onFlatOrPath(first[i].x, first[i].z, 0.99f));
    EXPECT_NEAR(first[i].y, t->heightAt(first[i].x, first[i].z) - 0.05f, 1e-3f);
    for (std::size_t j = i + 1; j < first.size(); ++j) {
      EXPECT_GE(glm::distance(Vec2(first[i].x, first[i].z), Vec2(first[j].x, first[j].z)), 3.0f);
    }
  }
  EXPECT_EQ(world->findObjectsOfType<Marker>().size(), first.size());
  ASSERT_TRUE(world->loadSceneFromText(kScene));
  EXPECT_EQ(world->findObjectOfType<Scatter>()->placed(), first);
}

}  // namespace
}  // namespace bt::test
