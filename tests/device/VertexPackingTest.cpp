/*
 * Packs vertices into bytes, reads them back with an unpacker of its own and compares the values.
 * The packer decides for a whole mesh whether colours fit in four bytes and uvs in two half
 * floats, and reports this in colorBytes and uvHalves, which unpack() must follow to read the
 * fields. The choice between short and long indices is tested as well.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <glm/gtc/packing.hpp>

#include "platform/render/VertexPacking.h"

namespace bt::test {
namespace {

struct Unpacked {
  glm::vec3 position, normal;
  glm::vec4 color;
  glm::vec2 uv;
};

Unpacked unpack(const PackedVertices& p, std::size_t i) {
  // The uv offset comes from the mesh because the colour takes either 4 or 16 bytes and the uv
  // moves with it.
  const std::uint8_t* at = p.bytes.data() + i * p.stride;
  Unpacked u;
  std::memcpy(&u.position, at + PackedVertices::kPositionOffset, 12);
  std::uint32_t word = 0;
  std::memcpy(&word, at + PackedVertices::kNormalOffset, 4);
  // Holds three signed 10-bit parts scaled to -1..1; the conversion to vec3 drops the two-bit
  // fourth.
  u.normal = glm::vec3(glm::unpackSnorm3x10_1x2(word));
  if (p.colorBytes) {
    std::memcpy(&word, at + PackedVertices::kColorOffset, 4);
    u.color = glm::unpackUnorm4x8(word);
  } else {
    std::memcpy(&u.color, at + PackedVertices::kColorOffset, 16);
  }
  if (p.uvHalves) {
    std::memcpy(&word, at + p.uvOffset, 4);
    u.uv = glm::unpackHalf2x16(word);
  } else {
    std::memcpy(&u.uv, at + p.uvOffset, 8);
  }
  return u;
}

TEST(VertexPacking, FormatsFollowTheValuesAndEveryFieldSurvives) {
  // Position takes 12 bytes and the normal 4, then come 4 or 16 for the colour and 4 or 8 for the
  // uv. That makes 24 with both packed, 28 with full uvs and 36 with full colours.
  const struct {
    const char* what;
    Vertex v;
    bool colorBytes, uvHalves;
    std::uint32_t stride;
    // Zero where the uv stays a full float and must come back exactly; half floats up to 2 lie at
    // most 1/1024 apart.
    float uvTolerance;
  } cases[] = {
      {"a model's vertex", {{1.5f, -2.0f, 300.25f}, {0, 1, 0}, {0.2f, 0.4f, 0.6f, 1.0f}, {0.25f, 0.75f}}, true, true, 24,
       1e-3f},
      {"axis normals at both ends", {{0, 0, 0}, {-1, 0, 0}, {0, 0, 0, 0}, {-2.0f, 2.0f}}, true, true, 24, 1e-3f},
      {"a tiled ground uv", {{0, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}, {37.3f, -0.5f}}, true, false, 28, 0.0f},
      {"an over-bright colour", {{0, 0, 0}, {0, 1, 0}, {1.4f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f}}, false, true, 36, 1e-3f},
      {"a long normal", {{0, 0, 0}, {0, 0, -3}, {1, 1, 1, 1}, {0, 0}}, true, true, 24, 1e-3f},
  };
  for (const auto& c : cases) {
    const Vertex one[] = {c.v};
    const PackedVertices p = packVertices(one);
    EXPECT_EQ(p.colorBytes, c.colorBytes) << c.what;
    EXPECT_EQ(p.uvHalves, c.uvHalves) << c.what;
    ASSERT_EQ(p.stride, c.stride) << c.what;
    ASSERT_EQ(p.bytes.size(), p.stride) << c.what;
    const Unpacked u = unpack(p, 0);
    EXPECT_EQ(u.position, c.v.position) << c.what;
    // Packing normalises, so (0, 0, -3) has to come back as (0, 0, -1), give or take two steps of
    // 1/511.
    const glm::vec3 n = glm::normalize(c.v.normal);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(u.normal[i], n[i], 2.0f / 511.0f) << c.what << " normal " << i;
    // Rounding to the nearest byte is off by at most half a step of 1/255.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(u.color[i], c.v.color[i], 0.5f / 255.0f + 1e-6f) << c.what << " colour " << i;
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(u.uv[i], c.v.uv[i], c.uvTolerance) << c.what << " uv " << i;
  }
}

TEST(VertexPacking, OneOutOfRangeVertexWidensTheWholeMesh) {
  std::vector<Vertex> vs(3);
  // The two odd values sit in different vertices, so the packer has to look at the whole mesh
  // before it settles on one stride. 2.5 lies beyond the 2.0 that still packed above, and an
  // unsigned byte can't hold -0.1.
  vs[2].uv = {2.5f, 0.0f};
  vs[1].color = {-0.1f, 0, 0, 1};
  const PackedVertices p = packVertices(vs);
  EXPECT_FALSE(p.uvHalves);
  EXPECT_FALSE(p.colorBytes);
  EXPECT_EQ(p.bytes.size(), 3u * p.stride);
  EXPECT_FLOAT_EQ(unpack(p, 2).uv.x, 2.5f);
  EXPECT_FLOAT_EQ(unpack(p, 1).color.r, -0.1f);
  EXPECT_TRUE(packVertices({}).bytes.empty());
}

TEST(VertexPacking, ShortIndicesOnlyWhenEveryIndexFits) {
  // 65535 is the largest 16-bit value. The 65536 sits in the middle, so a look at the last index
  // alone wouldn't find it.
  const std::vector<std::uint32_t> fits{0, 1, 65535}, over{0, 65536, 1};
  EXPECT_TRUE(fitsShortIndices(fits));
  EXPECT_FALSE(fitsShortIndices(over));
  EXPECT_TRUE(fitsShortIndices({}));
}

}  // namespace
}  // namespace bt::test
