/*
 * Packs mesh vertices into one interleaved byte buffer, choosing the compact or the float form of
 * colour and uv for the whole mesh, and tells whether its indices fit 16 bits.
 */
#include "platform/render/VertexPacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/packing.hpp>

namespace bt {

// Scans all vertices before writing, because one stride serves them all: a single out-of-range
// value switches that attribute to floats everywhere. The stride runs from 24 bytes (16 + 4 + 4)
// to 40 (16 + 16 + 8).
PackedVertices packVertices(std::span<const Vertex> vertices) {
  PackedVertices p;
  for (const Vertex& v : vertices) {
    for (int i = 0; i < 4; ++i) {
      // Negated so that NaN, which fails both comparisons, also selects floats.
      if (!(v.color[i] >= 0.0f && v.color[i] <= 1.0f)) p.colorBytes = false;
    }
    for (int i = 0; i < 2; ++i) {
      if (!(std::abs(v.uv[i]) <= kHalfUvLimit)) p.uvHalves = false;
    }
  }
  p.uvOffset = PackedVertices::kColorOffset + (p.colorBytes ? 4u : 16u);
  p.stride = p.uvOffset + (p.uvHalves ? 4u : 8u);
  p.bytes.resize(vertices.size() * p.stride);
  std::uint8_t* out = p.bytes.data();
  for (const Vertex& v : vertices) {
    std::memcpy(out + PackedVertices::kPositionOffset, &v.position, 12);
    // A zero normal stays zero; anything else is put on the unit sphere first, so
    // a slightly long one does not clip to a wrong direction.
    const float len = glm::length(v.normal);
    const glm::vec3 n = len > 0.0f ? v.normal / len : glm::vec3(0.0f);
    const std::uint32_t normal = glm::packSnorm3x10_1x2(glm::vec4(n, 0.0f));
    std::memcpy(out + PackedVertices::kNormalOffset, &normal, 4);
    if (p.colorBytes) {
      const std::uint32_t c = glm::packUnorm4x8(v.color);
      std::memcpy(out + PackedVertices::kColorOffset, &c, 4);
    } else {
      std::memcpy(out + PackedVertices::kColorOffset, &v.color, 16);
    }
    if (p.uvHalves) {
      const std::uint32_t uv = glm::packHalf2x16(v.uv);
      std::memcpy(out + p.uvOffset, &uv, 4);
    } else {
      std::memcpy(out + p.uvOffset, &v.uv, 8);
    }
    out += p.stride;
  }
  return p;
}

// The largest index that fits is 65535; an empty list counts as fitting.
bool fitsShortIndices(std::span<const std::uint32_t> indices) {
  return std::all_of(indices.begin(), indices.end(), [](std::uint32_t i) { return i <= 0xffffu; });
}

}  // namespace bt
