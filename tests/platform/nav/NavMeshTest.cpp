/*
 * Bakes small scenes into navigation meshes and checks what the mesh answers about them. The first
 * groups query paths, nearest points and reachability, with the main scenes repeated over several
 * tile sizes, partitions and thread counts. Later ones feed the bake broken geometry or settings
 * and expect a null mesh plus a logged reason. The last group serializes a mesh and loads it back
 * under a key derived from geometry and settings, covering stale keys and damaged bytes.
 */
#include "platform/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "NavTestScenes.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

using test::addBlock;
using test::addFloor;
using test::Footprint;
using test::islandScene;
using test::kNorth;
using test::kSouth;
using test::kWall;
using test::segmentCrosses;
using test::smallTiles;
using test::wallScene;

// ASSERT macros need a function that returns void, so this one only records the failure and still
// returns the null mesh. Callers must assert the pointer themselves before using it.
std::unique_ptr<NavMesh> bakeOrFail(const NavGeometry& g, const NavMeshSettings& s = {}) {
  auto mesh = NavMesh::bake(g, s);
  EXPECT_NE(mesh, nullptr);
  return mesh;
}

void expectNear(glm::vec3 a, glm::vec3 b, float tolerance, const char* what) {
  EXPECT_LT(glm::distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                            << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// One way of baking the same scene. A tile size of 0 bakes everything as a single tile.
struct BakeCase {
  const char* name;
  int tileSize;
  NavPartition partition;
  int threads;
};

class NavMeshBakeModes : public testing::TestWithParam<BakeCase> {
 protected:
  NavMeshSettings settings() const {
    NavMeshSettings s;
    s.tileSize = GetParam().tileSize;
    s.partition = GetParam().partition;
    s.threads = GetParam().threads;
    return s;
  }
};

// The route must be right in whichever way the mesh was cut up, so the checks bound its length and
// do not compare exact corners.
TEST_P(NavMeshBakeModes, PathGoesAroundTheWall) {
  auto mesh = bakeOrFail(wallScene(), settings());
  ASSERT_TRUE(mesh);
  const std::vector<glm::vec3> path = mesh->findPath(kSouth, kNorth);
  ASSERT_GE(path.size(), 3u) << "a straight line would cross the wall";
  expectNear(path.front(), kSouth, 0.05f, "start");
  expectNear(path.back(), kNorth, 0.05f, "end");
  // Corners outside the wall are not enough, since the line between two of them could still pass
  // through it.
  for (std::size_t i = 1; i < path.size(); ++i) {
    EXPECT_FALSE(segmentCrosses(path[i - 1], path[i], kWall)) << "segment " << i;
  }
  // Around either end of the wall, kept clear of it by the agent radius.
  const float around = 2.0f * std::hypot(6.0f + 0.4f, 5.0f);
  const float length = polylineLength(path);
  EXPECT_GT(length, 10.0f);
  // Each half of the ideal detour is hypot(6.4, 5) = 8.12 m, so around is 16.24 and the length
  // must lie between 15.74 and 17.74.
  EXPECT_GT(length, around - 0.5f);
  EXPECT_LT(length, around + 1.5f);
  ASSERT_TRUE(mesh->pathLength(kSouth, kNorth).has_value());
  // pathLength has to agree with the length of the path that findPath returns for the same points.
  EXPECT_FLOAT_EQ(*mesh->pathLength(kSouth, kNorth), length);
}

TEST_P(NavMeshBakeModes, IslandIsUnreachable) {
  auto mesh = bakeOrFail(islandScene(), settings());
  ASSERT_TRUE(mesh);
  const glm::vec3 island{17.0f, 0.0f, 0.0f};
  // The island has mesh of its own, so the empty paths below come from the missing connection and
  // not from a point that failed to snap.
  ASSERT_TRUE(mesh->nearestPoint(island).has_value());
  EXPECT_TRUE(mesh->findPath(kSouth, island).empty());
  EXPECT_TRUE(mesh->findPath(island, kSouth).empty());
  EXPECT_FALSE(mesh->isReachable(kSouth, island));
  EXPECT_FALSE(mesh->pathLength(kSouth, island).has_value());
  EXPECT_TRUE(mesh->isReachable(kSouth, kNorth));
  EXPECT_TRUE(mesh->isReachable(island, island + glm::vec3(1.0f, 0.0f, 1.0f)));
  // Nothing stands between the two points, so the path is just its start and end.
  EXPECT_EQ(mesh->findPath(island, island + glm::vec3(1.0f, 0.0f, 1.0f)).size(), 2u);
  // The home floor and the island; the wall's top is too narrow to stand on.
  EXPECT_EQ(mesh->stats().islands, 2);
}

// The cases cover single and tiled bakes, three partitions and several thread counts. Their names
// become part of the test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Modes, NavMeshBakeModes,
    testing::Values(BakeCase{"SoloWatershed", 0, NavPartition::Watershed, 1},
                    BakeCase{"TiledWatershed", 32, NavPartition::Watershed, 4},
                    BakeCase{"TiledMonotone", 32, NavPartition::Monotone, 1},
                    BakeCase{"TiledLayers", 32, NavPartition::Layers, 1},
                    BakeCase{"TinyTiles", 16, NavPartition::Watershed, 3}),
    [](const testing::TestParamInfo<BakeCase>& info) { return std::string(info.param.name); });

TEST(NavMesh, SnapsPointsToTheMesh) {
  auto mesh = bakeOrFail(wallScene(), smallTiles());
  ASSERT_TRUE(mesh);

  const auto above = mesh->nearestPoint({3.0f, 1.5f, -4.0f});
  ASSERT_TRUE(above.has_value());
  expectNear(*above, {3.0f, 0.0f, -4.0f}, 0.1f, "point above the floor");

  // Just past the floor's edge: the walkable area ends an agent radius inside
  // it (rounded up to whole cells, then simplified by up to the edge error).
  const auto outside = mesh->nearestPoint({11.0f, 0.0f, 2.0f});
  ASSERT_TRUE(outside.has_value());
  // The radius of 0.4 puts the ideal edge at 9.6; with the allowances x must fall between 8.9 and
  // 9.61.
  EXPECT_LT(outside->x, 10.0f - 0.4f + 0.01f);
  EXPECT_GT(outside->x, 10.0f - 0.4f - 0.7f);
  EXPECT_NEAR(outside->z, 2.0f, 0.05f);

  EXPECT_FALSE(mesh->nearestPoint({40.0f, 0.0f, 0.0f}).has_value());
  EXPECT_FALSE(mesh->nearestPoint({0.0f, -20.0f, -4.0f}).has_value());
  // The floor's edge is 30 m away, beyond the default search box but within this larger one.
  EXPECT_TRUE(mesh->nearestPoint({40.0f, 0.0f, 0.0f}, glm::vec3(40.0f)).has_value());

  // Inside the wall: snapped out of it (or onto its top), never left inside.
  const auto inWall = mesh->nearestPoint({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(inWall.has_value());
  // The x and z of a point on the top still fall within the wall's footprint, so the height is
  // what tells it from a point inside.
  EXPECT_TRUE(!kWall.contains(*inWall) || inWall->y > 1.9f);

  // A path from a point off the mesh snaps it; one too far away has no path.
  const auto snappedPath = mesh->findPath({11.0f, 0.5f, -5.0f}, {11.0f, 0.5f, 5.0f});
  ASSERT_FALSE(snappedPath.empty());
  EXPECT_LT(snappedPath.front().x, 10.0f);
  EXPECT_TRUE(mesh->findPath({40.0f, 0.0f, 0.0f}, kNorth).empty());
  EXPECT_TRUE(mesh->findPath(kSouth, {40.0f, 0.0f, 0.0f}).empty());
  EXPECT_FALSE(mesh->isReachable({40.0f, 0.0f, 0.0f}, kNorth));
}

TEST(NavMesh, DebugTrianglesCoverTheWalkableFloor) {
  auto mesh = bakeOrFail(islandScene(), smallTiles());
  ASSERT_TRUE(mesh);
  const std::vector<glm::vec3> tris = mesh->debugTriangles();
  ASSERT_FALSE(tris.empty());
  // The triangles come as a flat list with three vertices each.
  ASSERT_EQ(tris.size() % 3, 0u);
  float area = 0.0f;
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    // Half the length of the cross product of two edges is the triangle's area.
    area += 0.5f * glm::length(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(tris[i + k].y, 0.0f, 0.05f);
      EXPECT_FALSE(kWall.contains(tris[i + k], -0.05f));
    }
  }
  // Both floors (400 + 48 m^2) shrunk by the agent radius, minus the wall's clearance.
  EXPECT_GT(area, 300.0f);
  // A home floor of 20 by 20 m shrunk by 0.4 on each side has 19.2 * 19.2 = 369 m^2 before the
  // wall is taken out. Triangles that overlapped or were listed twice would push the sum towards
  // the upper bound.
  EXPECT_LT(area, 448.0f);
}

TEST(NavMesh, SamePointGivesATrivialPath) {
  auto mesh = bakeOrFail(wallScene(), smallTiles());
  ASSERT_TRUE(mesh);
  // The number of points is left open; only a non-empty path of almost no length is required.
  const auto path = mesh->findPath(kSouth, kSouth);
  ASSERT_FALSE(path.empty());
  EXPECT_LT(polylineLength(path), 1e-3f);
}

// A platform height and whether an agent can step up onto it. The cases place the default climb
// limit somewhere from 0.35 up to 0.8.
struct StepCase {
  float height;
  bool climbable;
};

class NavMeshSteps : public testing::TestWithParam<StepCase> {};

// A raised platform on the floor: a step within maxClimb joins the floor,
// a taller one makes its top a separate island.
TEST_P(NavMeshSteps, StepHeightDecidesReachability) {
  NavGeometry g;
  addFloor(g, -10, -10, 10, 10);
  // The top is 6 by 6 m, wide enough to stay walkable after the agent radius is taken off, and
  // onTop is its centre.
  addBlock(g, 2, -3, 8, 3, GetParam().height);
  auto mesh = bakeOrFail(g, smallTiles());
  ASSERT_TRUE(mesh);
  const glm::vec3 onTop{5.0f, GetParam().height, 0.0f};
  ASSERT_TRUE(mesh->nearestPoint(onTop).has_value());
  // For heights of 0.35 and more this also shows that the point snapped to the top and not to the
  // floor below.
  EXPECT_NEAR(mesh->nearestPoint(onTop)->y, GetParam().height, 0.25f);
  EXPECT_EQ(mesh->isReachable({-5.0f, 0.0f, 0.0f}, onTop), GetParam().climbable);
  // findPath must give the same verdict as isReachable.
  EXPECT_EQ(mesh->findPath({-5.0f, 0.0f, 0.0f}, onTop).empty(), !GetParam().climbable);
}

INSTANTIATE_TEST_SUITE_P(Heights, NavMeshSteps,
                         testing::Values(StepCase{0.2f, true}, StepCase{0.35f, true},
                                         StepCase{0.8f, false}, StepCase{1.5f, false}));

TEST(NavMesh, SteepRampIsNotWalkable) {
  // Builds a flat floor that ends at x = 0 and a ramp 10 m long in x that rises from that edge. At
  // 30 degrees it climbs to 5.77 m, at 60 degrees to 17.32 m.
  const auto rampMesh = [](float degrees) {
    NavGeometry g;
    addFloor(g, -10, -10, 0, 10);
    const float rise = 10.0f * std::tan(glm::radians(degrees));
    const glm::vec3 v[4] = {{0, 0, -10}, {10, rise, -10}, {10, rise, 10}, {0, 0, 10}};
    // This order makes both normals point upwards: the cross product of v2 - v0 and v1 - v0 has a
    // y of +200.
    const std::uint32_t i[6] = {0, 2, 1, 0, 3, 2};
    g.addMesh(v, i);
    return NavMesh::bake(g, smallTiles());
  };
  const auto gentle = rampMesh(30.0f);
  const auto steep = rampMesh(60.0f);
  ASSERT_TRUE(gentle && steep);
  const glm::vec3 low{-5.0f, 0.0f, 0.0f};
  // At x = 8 the ramp has reached 0.8 of its rise, here 4.62 m, so the target lies on its surface.
  EXPECT_TRUE(gentle->isReachable(low, {8.0f, 10.0f * std::tan(glm::radians(30.0f)) * 0.8f, 0.0f}));
  // The search box is kept small so that the floor, 8 m away and far below, cannot answer for the
  // ramp.
  EXPECT_FALSE(steep->nearestPoint({8.0f, 10.0f * std::tan(glm::radians(60.0f)) * 0.8f, 0.0f},
                                   glm::vec3(0.5f))
                   .has_value());
}

TEST(NavMesh, TerrainWithObstacles) {
  test::Terrain terrain = test::rollingTerrain(60, 40);
  NavMeshSettings s;
  s.tileSize = 48;
  auto mesh = bakeOrFail(terrain.geometry, s);
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->stats().tiles, 4);

  const glm::vec3 a{2.0f, test::rollingHeight(2, 2), 2.0f};
  const glm::vec3 b{58.0f, test::rollingHeight(58, 58), 58.0f};
  ASSERT_TRUE(std::any_of(terrain.obstacles.begin(), terrain.obstacles.end(),
                          [&](const Footprint& f) { return segmentCrosses(a, b, f); }))
      << "the straight line must be blocked for this test to mean anything";
  const auto path = mesh->findPath(a, b);
  ASSERT_FALSE(path.empty());
  // The tolerance is wider than on flat floors because the mesh only approximates the rolling
  // ground.
  expectNear(path.front(), a, 0.3f, "start");
  expectNear(path.back(), b, 0.3f, "end");
  // No path can be shorter than the straight line; the 0.01 only absorbs rounding.
  EXPECT_GE(polylineLength(path), glm::distance(a, b) - 0.01f);
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Corners sit on the ground (within the detail tolerance), not in the air.
    EXPECT_NEAR(path[i].y, test::rollingHeight(path[i].x, path[i].z), 0.4f) << "corner " << i;
    for (const Footprint& f : terrain.obstacles) {
      EXPECT_FALSE(f.contains(path[i], -0.05f)) << "corner " << i << " inside an obstacle";
      if (i > 0) {
        // Paths run close along obstacles, so the footprint is shrunk by 5 cm per side to let them
        // touch its edge.
        const Footprint inner{f.x0 + 0.05f, f.z0 + 0.05f, f.x1 - 0.05f, f.z1 - 0.05f};
        EXPECT_FALSE(segmentCrosses(path[i - 1], path[i], inner)) << "segment " << i;
      }
    }
  }
  // Every corner pair the terrain connects is reachable both ways.
  EXPECT_TRUE(mesh->isReachable(b, a));
  // These points are given at height 0 and not on the ground, so the query has to find the surface
  // above or below them.
  EXPECT_TRUE(mesh->isReachable({2.0f, 0.0f, 58.0f}, {58.0f, 0.0f, 2.0f}));
}

TEST(NavMesh, ThreadCountDoesNotChangeTheBake) {
  test::Terrain terrain = test::rollingTerrain(40, 20);
  NavMeshSettings one = smallTiles();
  one.threads = 1;
  NavMeshSettings many = smallTiles();
  many.threads = 6;
  auto a = bakeOrFail(terrain.geometry, one);
  auto b = bakeOrFail(terrain.geometry, many);
  ASSERT_TRUE(a && b);
  // Compares the serialized bytes, which is stricter than comparing answers: tiles finished in a
  // different order must not change the result.
  EXPECT_EQ(a->serialize(), b->serialize());
  // The thread count is no part of the key, so a cached bake stays valid when only that setting
  // changes.
  EXPECT_EQ(NavMesh::cacheKey(terrain.geometry, one), NavMesh::cacheKey(terrain.geometry, many));
}

// An input that cannot be baked, with a piece of the message the bake must log for it.
struct BadInput {
  const char* name;
  NavGeometry geometry;
  NavMeshSettings settings;
  const char* error;
};

class NavMeshBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(NavMeshBadInput, BakeFailsWithAReason) {
  test::LogCapture log;
  // Announced before the bake, because the error is logged while it runs.
  log.expectError(GetParam().error);
  EXPECT_EQ(NavMesh::bake(GetParam().geometry, GetParam().settings), nullptr);
  EXPECT_TRUE(log.contains(GetParam().error, LogLevel::Error));
}

// Replaces only the last index, so the rest of the scene stays valid and the index is the one
// thing to object to.
NavGeometry withIndex(std::uint32_t index) {
  NavGeometry g = wallScene();
  g.indices.back() = index;
  return g;
}

NavGeometry withVertex(glm::vec3 v) {
  NavGeometry g = wallScene();
  g.vertices[1] = v;
  return g;
}

// A single upright quad, 10 m wide and 5 m high. Its normal is horizontal, so the input is well
// formed but offers no ground.
NavGeometry onlyWalls() {
  NavGeometry g;
  const glm::vec3 v[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  const std::uint32_t i[6] = {0, 1, 2, 0, 2, 3};
  g.addMesh(v, i);
  return g;
}

// Lets a case change default settings inside an initializer list. It takes a plain function
// pointer, so the lambdas passed in must not capture anything.
NavMeshSettings with(void (*change)(NavMeshSettings&)) {
  NavMeshSettings s;
  change(s);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBadInput,
    testing::Values(
        BadInput{"Empty", NavGeometry{}, {}, "no triangles"},
        BadInput{"IndexOutOfRange", withIndex(9999), {}, "out of range"},
        BadInput{"NanVertex", withVertex(glm::vec3(std::numeric_limits<float>::quiet_NaN())), {},
                 "non-finite"},
        BadInput{"InfiniteVertex", withVertex(glm::vec3(0, std::numeric_limits<float>::infinity(), 0)),
                 {}, "non-finite"},
        BadInput{"ZeroCellSize", wallScene(), with([](NavMeshSettings& s) { s.cellSize = 0; }),
                 "out of range"},
        BadInput{"VerticalSlope", wallScene(), with([](NavMeshSettings& s) { s.maxSlopeDegrees = 90; }),
                 "out of range"},
        BadInput{"TileTooSmall", wallScene(), with([](NavMeshSettings& s) { s.tileSize = 4; }),
                 "tile size"},
        BadInput{"TooManyTiles", wallScene(),
                 with([](NavMeshSettings& s) {
                   // Tiles of 16 cells are then 0.016 m wide, so a 20 m side alone needs 1250 of
                   // them and a square floor over 1.5 million.
                   s.cellSize = 0.001f;
                   s.tileSize = 16;
                 }),
                 "too many"},
        BadInput{"SingleTileTooBig", wallScene(),
                 with([](NavMeshSettings& s) {
                   s.cellSize = 0.001f;
                   // Without tiling the one tile must hold the whole scene, some 20000 cells along
                   // a 20 m side.
                   s.tileSize = 0;
                 }),
                 "too big"},
        BadInput{"NothingWalkable", onlyWalls(), {}, "nothing in the geometry is walkable"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Gives each test a baked mesh, its serialized bytes and the key computed separately from the same
// geometry and settings.
class NavMeshCache : public testing::Test {
 protected:
  void SetUp() override {
    geometry = islandScene();
    settings = smallTiles();
    key = NavMesh::cacheKey(geometry, settings);
    baked = NavMesh::bake(geometry, settings);
    // Must come before serialize, which needs a mesh. A fatal failure in SetUp also keeps the test
    // body from running.
    ASSERT_TRUE(baked);
    bytes = baked->serialize();
  }
  NavGeometry geometry;
  NavMeshSettings settings;
  std::uint64_t key = 0;
  std::unique_ptr<NavMesh> baked;
  std::vector<std::uint8_t> bytes;
};

TEST_F(NavMeshCache, RoundTripAnswersLikeTheBake) {
  EXPECT_EQ(baked->key(), key);
  // The caller passes the key it expects, and the load succeeds only if the bytes carry the same
  // one.
  auto loaded = NavMesh::load(bytes, key);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->key(), key);
  EXPECT_EQ(loaded->stats().polygons, baked->stats().polygons);
  EXPECT_EQ(loaded->stats().tiles, baked->stats().tiles);
  EXPECT_EQ(loaded->stats().islands, baked->stats().islands);
  EXPECT_EQ(loaded->findPath(kSouth, kNorth), baked->findPath(kSouth, kNorth));
  EXPECT_FALSE(loaded->isReachable(kSouth, {17.0f, 0.0f, 0.0f}));
  // Serializing the loaded mesh gives back the same bytes, so nothing stored is lost on the way.
  EXPECT_EQ(loaded->serialize(), bytes);
}

TEST_F(NavMeshCache, KeyFollowsGeometryAndSettings) {
  NavGeometry moved = geometry;
  // Moving one vertex by 1 cm is enough to make an older bake stale.
  moved.vertices[0].x += 0.01f;
  EXPECT_NE(NavMesh::cacheKey(moved, settings), key);
  NavMeshSettings wider = settings;
  wider.agentRadius = 0.5f;
  EXPECT_NE(NavMesh::cacheKey(geometry, wider), key);
  NavMeshSettings otherExtents = settings;
  // The search extents and the thread count affect queries and the baking work, not the stored
  // mesh, so changing them must not force a new bake.
  otherExtents.queryExtents = glm::vec3(9.0f);
  otherExtents.threads = 3;
  EXPECT_EQ(NavMesh::cacheKey(geometry, otherExtents), key);
}

TEST_F(NavMeshCache, StaleKeyIsRefusedQuietly) {
  test::LogCapture log;
  // The bytes are intact and only the key differs, so the refusal is logged as a warning and not
  // as an error.
  EXPECT_EQ(NavMesh::load(bytes, key + 1), nullptr);
  EXPECT_TRUE(log.contains("other geometry or settings", LogLevel::Warning));
}

TEST_F(NavMeshCache, DamagedBytesAreRefused) {
  // A way of spoiling the bytes and the message that must name it. The messages differ, so each
  // case also shows which check caught the damage.
  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  std::vector<Damage> cases;
  cases.push_back({"empty", {}, "not a nav mesh"});
  cases.push_back({"truncated", {bytes.begin(), bytes.end() - 10}, "truncated"});
  // Twelve bytes are enough to be recognized as a nav mesh but too few to be complete, hence a
  // different message from the empty case.
  cases.push_back({"header only", {bytes.begin(), bytes.begin() + 12}, "truncated"});
  std::vector<std::uint8_t> flipped = bytes;
  // XOR with a nonzero value is certain to change the byte. The length and the start stay intact,
  // which leaves the checksum to notice.
  flipped[flipped.size() / 2] ^= 0x5a;
  cases.push_back({"flipped byte", flipped, "checksum"});
  std::vector<std::uint8_t> wrongMagic = bytes;
  // Reported as a foreign file and not as a checksum error, although a byte has changed here too.
  wrongMagic[0] ^= 1;
  cases.push_back({"wrong magic", wrongMagic, "not a nav mesh"});
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    test::LogCapture log;
    log.expectError(d.error);
    EXPECT_EQ(NavMesh::load(d.bytes, key), nullptr);
    EXPECT_TRUE(log.contains(d.error, LogLevel::Error));
  }
}

}  // namespace
}  // namespace bt
