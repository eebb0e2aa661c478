#include <gtest/gtest.h>

#include "platform/view/WorldDrawing.h"

namespace bt::test {
namespace {

TEST(FarModelName, KeepsTheFormTheSceneUsed) {
  const struct {
    const char* name;
    const char* far;
  } cases[] = {
      {"tree_jungle", "tree_jungle_far"},
      {"tree_jungle.glb", "tree_jungle_far.glb"},
      {"models/rock_a.glb", "models/rock_a_far.glb"},
      {".glb", ".glb_far"},  // no stem to put the suffix on
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(farModelName(c.name), c.far) << c.name;
}

TEST(SceneryLod, SwitchesOnTheAreasNearestEdgeNotItsCentre) {
  constexpr float kCell = 16.0f, kFar = 26.0f;
  const struct {
    Vec3 eye;
    int cellX, cellZ;
    SceneryLod want;
  } cases[] = {
      {{8, 0, 8}, 0, 0, SceneryLod::Near},           // standing in it
      {{-26, 0, 8}, 0, 0, SceneryLod::Near},         // exactly at the switch
      {{-26.5f, 0, 8}, 0, 0, SceneryLod::Far},
      {{42, 0, 8}, 0, 0, SceneryLod::Near},          // past the far edge by the switch
      {{42.5f, 0, 8}, 0, 0, SceneryLod::Far},
      {{-19, 0, -19}, 0, 0, SceneryLod::Far},        // off a corner: 26.9 m
      {{-18, 0, -18}, 0, 0, SceneryLod::Near},       // 25.5 m
      {{8, 500, 8}, 0, 0, SceneryLod::Near},         // height does not count
      {{-40, 0, -40}, -3, -3, SceneryLod::Near},     // negative cells: [-48, -32)
      {{-40, 0, 0}, -3, -3, SceneryLod::Far},        // 32 m above its top edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sceneryLodAt(c.eye, c.cellX, c.cellZ, kCell, kFar), c.want)
        << c.eye.x << "," << c.eye.z << " cell " << c.cellX << "," << c.cellZ;
  }
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// A 4 x 4 cell grid (2 m cells, 8 m a side) with a bump, and the fine piece of it
// that covers one 4 m corner the way the terrain's mesh does.
struct SmallGround {
  std::vector<float> heights;
  MeshData fine;
  SmallGround() {
    for (int r = 0; r <= 4; ++r) {
      for (int c = 0; c <= 4; ++c) heights.push_back(float(r * 10 + c));
    }
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 6; ++k) {
          const int rr = r + (k == 1 || k == 3 || k == 5 ? 1 : 0), cc = c + (k >= 2 && k <= 4 ? 1 : 0);
          fine.vertices.push_back(Vertex{Vec3(-4.0f + 2.0f * float(cc), heights[std::size_t(rr * 5 + cc)], -4.0f + 2.0f * float(rr)),
                                         Vec3(0, 1, 0), Vec4(0.2f, 0.6f, 0.2f, 1.0f), Vec2(0.0f)});
          fine.indices.push_back(std::uint32_t(fine.indices.size()));
        }
      }
    }
  }
};

TEST(CoarseGroundPiece, KeepsTheFootprintAndItsGridHeightsInFewerTriangles) {
  SmallGround g;
  const MeshData coarse = coarseGroundPiece(g.fine, GroundGrid{g.heights, 4, 8.0f}, 4.0f, 1.0f);
  // One quad on top (2 triangles) and one wall segment per side (8).
  ASSERT_EQ(coarse.indices.size(), 3u * 10u);
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vertex& v : coarse.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(v.color.g, 0.6f, 1e-5f);
  }
  EXPECT_EQ(Vec2(lo.x, lo.z), Vec2(-4.0f, -4.0f));
  EXPECT_EQ(Vec2(hi.x, hi.z), Vec2(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(hi.y, 22.0f);        // the corner sample at row 2, column 2
  EXPECT_FLOAT_EQ(lo.y, 0.0f - 1.0f);  // the skirt under the lowest corner
  for (std::size_t i = 0; i < 6; i += 3) {
    // The top faces up, as the fine ground does (the walls face out).
    EXPECT_GT(coarse.vertices[coarse.indices[i]].normal.y, 0.0f);
  }
}

TEST(CoarseGroundPiece, SamplesTheLastLineWhenTheStepDoesNotDivideThePiece) {
  SmallGround g;
  // Every 3 m on a 2 m grid rounds to every other line, up to the piece's edge.
  const MeshData coarse = coarseGroundPiece(g.fine, GroundGrid{g.heights, 4, 8.0f}, 3.0f, 1.0f);
  float maxX = -1e9f;
  for (const Vertex& v : coarse.vertices) maxX = std::max(maxX, v.position.x);
  EXPECT_FLOAT_EQ(maxX, 0.0f);
  EXPECT_TRUE(coarseGroundPiece(g.fine, GroundGrid{g.heights, 5, 8.0f}, 4.0f, 1.0f).indices.empty());  // too few samples
  EXPECT_TRUE(coarseGroundPiece(MeshData{}, GroundGrid{g.heights, 4, 8.0f}, 4.0f, 1.0f).indices.empty());
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// Discs of radius 1 on a grid `gap` apart, as a crowd piled up.
std::vector<Vec3> grid(int side, float gap) {
  std::vector<Vec3> out;
  for (int x = 0; x < side; ++x) {
    for (int z = 0; z < side; ++z) out.push_back(Vec3(float(x) * gap, 0.0f, float(z) * gap));
  }
  return out;
}

TEST(ShadowsInPile, OnlyDiscsRingedOnEverySideGo) {
  const struct {
    const char* what;
    std::vector<Vec3> centres;
    std::vector<bool> hidden;
  } cases[] = {
      {"3 x 3 close: only the middle", grid(3, 1.2f), {false, false, false, false, true, false, false, false, false}},
      {"3 x 3 too far apart for the neighbours' discs to cover it", grid(3, 1.7f), std::vector<bool>(9, false)},
      {"a line: open on two sides", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, std::vector<bool>(5, false)},
      {"ringed, but the ring stands on a ledge above",
       {{0, 0, 0}, {1, 2, 1}, {-1, 2, 1}, {1, 2, -1}, {-1, 2, -1}},
       std::vector<bool>(5, false)},
      {"ringed on the diagonals", {{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}},
       {true, false, false, false, false}},
      {"four stacked on one spot and one beside: no ring", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
       std::vector<bool>(5, false)},
      {"three evenly round it leave openings", {{0, 0, 0}, {1.4f, 0, 0}, {-0.7f, 0, 1.2f}, {-0.7f, 0, -1.2f}, {9, 0, 9}},
       std::vector<bool>(5, false)},
      {"four round it, one opening of 135 degrees", {{0, 0, 0}, {1.4f, 0, 0}, {0, 0, 1.4f}, {-1.4f, 0, 0}, {-1, 0, -1}},
       std::vector<bool>(5, false)},
  };
  for (const auto& c : cases) {
    const std::vector<float> radii(c.centres.size(), 1.0f);
    EXPECT_EQ(shadowsInPile(c.centres, radii), c.hidden) << c.what;
  }
}

TEST(ShadowsInPile, FarFromTheOriginAndAcrossCellEdgesAsNearIt) {
  // The same ring far out and on negative coordinates, where cells are cut by floor.
  for (const Vec3 at : {Vec3(0.0f), Vec3(-1000.3f, 4.0f, 377.9f), Vec3(-0.8f, 0.0f, -0.8f)}) {
    std::vector<Vec3> centres = grid(3, 1.2f);
    for (Vec3& c : centres) c += at;
    const std::vector<bool> hidden = shadowsInPile(centres, std::vector<float>(9, 1.0f));
    EXPECT_TRUE(hidden[4]) << at.x << "," << at.z;
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), true), 1) << at.x << "," << at.z;
  }
}

}  // namespace
}  // namespace bt::test
