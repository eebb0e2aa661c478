/*
 * Checks rays, sphere casts, terrain heights and the camera's tag-filtered ray against colliders
 * loaded from JSON. Tests move, scale, retag or switch objects and then query, often with no frame
 * between, so the query itself must bring the collision world up to date. Physics queries answer
 * with scene components, while collisionWorld() answers with its own handles, which colliderFor
 * turns back into components. Expected distances follow from the shapes: a 1 m box centred at x 3
 * is met at 2.5.
 */
#include "WorldTestSupport.h"

namespace bt::test {
namespace {

struct WorldQueries : WorldTest {};

TEST_F(WorldQueries, RayStopsAtTheFirstColliderAndSkipsTriggersAndTheCaster) {
  load(box("Near", {3, 0, 0}, {1, 1, 1}) + "," + box("Far", {8, 0, 0}, {1, 1, 1}, "Wall") + "," +
       box("Volume", {1.5f, 0, 0}, {1, 1, 1}, "Finish", true));
  RaycastHit hit;
  // The direction has length 2, yet the distance comes back in metres, so it must be normalised on
  // the way. The trigger spans x 1 to 2 and would be met first if it counted.
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {2, 0, 0}, hit, 20.0f));
  EXPECT_EQ(hit.gameObject->name(), "Near");
  EXPECT_EQ(hit.collider, object("Near").getComponent<Collider>());
  EXPECT_EQ(hit.transform, &object("Near").transform());
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

  // With Near passed as the collider to ignore, the ray goes through it to Far.
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 20.0f, object("Near").getComponent<Collider>()));
  EXPECT_EQ(hit.gameObject->name(), "Far");
  EXPECT_EQ(hit.collider->tag(), "Wall");
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {1, 0, 0}, 2.4f));
}

TEST_F(WorldQueries, ObjectsMovedByTheirTransformAreSeenAtOnce) {
  load(box("Crate", {3, 0, 0}, {1, 1, 1}));
  frames(1);
  object("Crate").transform().setPosition({3, 0, 4});
  RaycastHit hit;
  // The old place must be empty as well, or the crate would be found in both.
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 20.0f));
  ASSERT_TRUE(physics().Raycast({0, 0, 4}, {1, 0, 0}, hit, 20.0f));
  EXPECT_EQ(hit.gameObject->name(), "Crate");
}

// The collision world mirrors poses and tags only when something changed; a
// collider that was off meanwhile must still catch up when it comes back.
TEST_F(WorldQueries, MovesAndRetagsAreSeenByTheNextQueryWhetherTheColliderWasOnOrOff) {
  for (const bool offMeanwhile : {false, true}) {
    SCOPED_TRACE(offMeanwhile ? "off while changed" : "on while changed");
    // The wall gives the query in between something to hit, so that query can be asserted too.
    load(box("Crate", {3, 0, 0}, {1, 1, 1}) + "," + box("Wall", {3, 0, -6}, {1, 1, 1}));
    frames(1);
    GameObject& crate = object("Crate");
    if (offMeanwhile) crate.setActive(false);
    crate.transform().setPosition({3, 0, 4});
    crate.setTag("Enemy");
    // A query in between syncs what is on, and leaves the crate behind.
    RaycastHit hit;
    EXPECT_TRUE(physics().Raycast({0, 0, -6}, {1, 0, 0}, hit, 20.0f));
    frames(1);
    if (offMeanwhile) crate.setActive(true);
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 20.0f));
    // Asks the collision world directly because its own copy of the tag is what might be stale;
    // the component's tag would be right either way.
    const auto q = physics().collisionWorld().raycast({0, 0, 4}, {1, 0, 0}, 20.0f, QueryFilter{});
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->tag, "Enemy");
    EXPECT_EQ(physics().colliderFor(q->collider), crate.getComponent<Collider>());
  }
}

TEST_F(WorldQueries, ScaleChangesRebuildTheShape) {
  load(box("Crate", {3, 0, 0}, {1, 1, 1}));
  object("Crate").transform().setLocalScale({4, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, {1, 0, 0}, hit, 20.0f));
  // Scaled by 4, the box reaches 2 m either side of x 3, so its face is at 1. The unscaled shape
  // would give 2.5.
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

TEST_F(WorldQueries, ChildColliderFollowsItsMovedParent) {
  load(R"({ "name": "Cart", "children": [ { "name": "Wheel", "position": [0, 0, 2],
            "components": [ { "type": "SphereCollider", "fields": { "radius": 0.5 } } ] } ] })");
  object("Cart").transform().setPosition({5, 0, 0});
  RaycastHit hit;
  // Moving the cart puts the wheel at (5, 0, 2), though the wheel's own local position was not
  // touched.
  ASSERT_TRUE(physics().Raycast({0, 0, 2}, {1, 0, 0}, hit, 20.0f));
  EXPECT_EQ(hit.gameObject->name(), "Wheel");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(WorldQueries, SphereCastStartingInsideAnEnemyHitsItAtDistanceZero) {
  load(floorBox() + R"(,
      { "name": "Player", "tag": "Player", "position": [0, 0.05, 0], "components": [
        { "type": "CharacterController", "fields": { "center": [0, 1, 0], "radius": 0.4, "height": 1.6 } } ] },
      { "name": "Scorpion", "tag": "Enemy", "position": [0, 0, 0.9], "components": [
        { "type": "CapsuleCollider", "fields": { "center": [0, 0.5, 0], "radius": 0.4, "height": 1.0 } } ] })");
  frames(1);
  const auto& player = get<CharacterController>("Player");
  const Vec3 origin = object("Player").transform().position() + Vec3(0, 0.6f, 0.5f);
  RaycastHit hit;
  // The sphere starts at z 0.5 and reaches 1.0, while the scorpion begins at 0.5, so they overlap
  // before any travel. The player's own capsule reaches z 0.4 and overlaps as well, which is why
  // it is passed as the caster.
  ASSERT_TRUE(physics().SphereCast(origin, 0.5f, {0, 0, 1}, hit, 1.0f, &player));
  EXPECT_EQ(hit.gameObject->name(), "Scorpion");
  EXPECT_TRUE(hit.collider->compareTag("Enemy"));
  EXPECT_FLOAT_EQ(hit.distance, 0.0f);
}

TEST_F(WorldQueries, SphereCastReachesAnEnemyAheadAndNeverTheCaster) {
  load(R"({ "name": "Player", "tag": "Player", "components": [
              { "type": "CharacterController", "fields": { "radius": 0.4, "height": 1.6 } } ] },
          { "name": "Scorpion", "tag": "Enemy", "position": [0, 0, 3], "components": [
              { "type": "SphereCollider", "fields": { "radius": 0.5 } } ] })");
  const auto& player = get<CharacterController>("Player");
  RaycastHit hit;
  ASSERT_TRUE(physics().SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, hit, 5.0f, &player));
  EXPECT_EQ(hit.gameObject->name(), "Scorpion");
  // The distance is how far the sphere's centre travels: 3 less the two radii, 0.5 and 0.3.
  EXPECT_NEAR(hit.distance, 2.2f, 0.01f);
  // The limit applies to that travel as well: 2.0 stops short of 2.2, even though the sphere's
  // front gets to z 2.3.
  EXPECT_FALSE(physics().SphereCast({0, 0, 0}, 0.3f, {0, 0, 1}, hit, 2.0f, &player));
}

struct TerrainSample {
  float x, z;
};

class TerrainHeights : public WorldTest, public ::testing::WithParamInterface<TerrainSample> {};

TEST_P(TerrainHeights, RayDownMeetsTheGeneratedSurface) {
  // 65 samples 1 m apart span 64 m from the object's corner, so a position of -32 centres the
  // ground on the origin.
  load(R"({ "name": "Ground", "position": [-32, 2, -32], "components": [ { "type": "TerrainCollider", "fields": {
          "columns": 65, "rows": 65, "cellSize": 1, "seed": 11, "amplitude": 3, "frequency": 0.08, "octaves": 3 } } ] })");
  const auto& terrain = get<TerrainCollider>("Ground");
  const TerrainSample s = GetParam();
  // Takes world x and z and gives a world height, the object's own y of 2 included, so it compares
  // directly with the hit point.
  const auto expected = terrain.heightAt(s.x, s.z);
  ASSERT_TRUE(expected);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({s.x, 50, s.z}, {0, -1, 0}, hit, 100.0f));
  // The collider splits each cell into two triangles; bilinear differs a little inside a cell.
  EXPECT_NEAR(hit.point.y, *expected, 0.1f);
  // Past the edge at x 32 there is no height at all, rather than that of the nearest edge.
  EXPECT_FALSE(terrain.heightAt(40.0f, 0.0f));
}

// Whole-metre points fall on samples and the others inside cells, where triangles and bilinear
// heights can differ; 31.9 is just inside the far edge.
INSTANTIATE_TEST_SUITE_P(World, TerrainHeights,
                         ::testing::Values(TerrainSample{0, 0}, TerrainSample{-31.5f, -31.5f}, TerrainSample{12.25f, -7.5f},
                                           TerrainSample{31.9f, 31.9f}, TerrainSample{3, 20}));

TEST_F(WorldQueries, GeneratedTerrainIsTheSameForTheSameFieldsAndDiffersByItsSeed) {
  load(R"({ "name": "A", "components": [ { "type": "TerrainCollider", "fields": { "seed": 3, "amplitude": 2 } } ] },
          { "name": "B", "components": [ { "type": "TerrainCollider", "fields": { "seed": 3, "amplitude": 2 } } ] },
          { "name": "C", "components": [ { "type": "TerrainCollider", "fields": { "seed": 4, "amplitude": 2 } } ] })");
  // Compares whole sample arrays exactly, so the generator has to be deterministic and not merely
  // close.
  EXPECT_EQ(get<TerrainCollider>("A").samples(), get<TerrainCollider>("B").samples());
  EXPECT_NE(get<TerrainCollider>("A").samples(), get<TerrainCollider>("C").samples());
}

TEST_F(WorldQueries, TerrainColliderOnADrawnTerrainWalksWhatIsDrawn) {
  // The collider has no fields of its own and must take its shape from the Terrain beside it. That
  // Terrain is centred on its object, covering x -20 to 40 and z -34 to 26, and the points below
  // stay within it.
  load(R"({ "name": "Ground", "position": [10, 1, -4], "components": [
            { "type": "Terrain", "fields": { "size": 60, "cells": 30, "seed": 5, "hillHeight": 4 } },
            { "type": "TerrainCollider" } ] })");
  auto& drawn = get<Terrain>("Ground");
  const auto& collider = get<TerrainCollider>("Ground");
  for (Vec2 p : {Vec2(10, -4), Vec2(-15, 20), Vec2(35, -30)}) {
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({p.x, 80, p.y}, {0, -1, 0}, hit, 200.0f)) << p.x << "," << p.y;
    EXPECT_NEAR(hit.point.y, drawn.heightAt(p.x, p.y), 0.15f) << p.x << "," << p.y;
    // Tighter than the ray's tolerance, because both sides compute a height from samples and no
    // triangles come between.
    EXPECT_NEAR(*collider.heightAt(p.x, p.y), drawn.heightAt(p.x, p.y), 1e-3f);
  }
}

TEST_F(WorldQueries, CameraRayPassesThroughSurfacesWithoutTheFilterTag) {
  load(box("Bush", {2, 0, 0}, {1, 1, 1}) + "," + box("Cliff", {6, 0, 0}, {1, 1, 1}, "Wall"));
  const auto* caster = world->service<RayCaster>();
  ASSERT_NE(caster, nullptr);
  // The untagged bush at 1.5 m is nearer, but with a tag given the ray goes on to the first
  // surface carrying it.
  auto wall = caster->cast({0, 0, 0}, {1, 0, 0}, 20.0f, "Wall");
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->tag, "Wall");
  EXPECT_NEAR(wall->distance, 5.5f, 0.01f);
  EXPECT_NEAR(wall->point.x, 5.5f, 0.01f);
  // An empty tag means no filter, so the bush is now the answer.
  auto any = caster->cast({0, 0, 0}, {1, 0, 0}, 20.0f, "");
  ASSERT_TRUE(any);
  EXPECT_EQ(any->tag, "Untagged");
  EXPECT_NEAR(any->distance, 1.5f, 0.01f);
  // The wall's face is at 5.5, past the limit. The bush is in range but is not returned in its
  // place.
  EXPECT_FALSE(caster->cast({0, 0, 0}, {1, 0, 0}, 5.0f, "Wall"));
}

TEST_F(WorldQueries, MeshColliderUsesTheModelsTriangles) {
  load(R"({ "name": "Rock", "position": [4, 0, 0], "components": [ { "type": "MeshCollider", "fields": { "model": "rock_a" } } ] })");
  RaycastHit hit;
  // There is no floor in this scene, so whatever the ray meets is the rock.
  ASSERT_TRUE(physics().Raycast({4, 20, 0}, {0, -1, 0}, hit, 40.0f));
  EXPECT_EQ(hit.gameObject->name(), "Rock");
  EXPECT_GT(hit.point.y, 0.05f);
}

}  // namespace
}  // namespace bt::test
