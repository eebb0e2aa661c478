#pragma once
// Vertices as the GPU keeps them: half the bytes of Vertex. A software rasteriser
// reads every vertex from memory for each draw, and the driver holds a copy of
// every buffer, so the size counts twice.
//
// Layout: position as 3 floats, normal as signed 10-10-10-2 (x in the low bits),
// colour as 4 bytes when every channel lies in 0..1 (else 4 floats), uv as 2 half
// floats when every coordinate lies within +-kHalfUvLimit (else 2 floats).

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/MeshData.h"

namespace bt {

// Halves step by 1/1024 in [1, 2): under a texel of a 1024-pixel image. Tiled
// coordinates (terrain) go past it and stay floats.
inline constexpr float kHalfUvLimit = 2.0f;

struct PackedVertices {
  bool colorBytes = true;  // else 4 floats
  bool uvHalves = true;    // else 2 floats
  std::uint32_t stride = 0;
  static constexpr std::uint32_t kPositionOffset = 0;
  static constexpr std::uint32_t kNormalOffset = 12;
  static constexpr std::uint32_t kColorOffset = 16;
  std::uint32_t uvOffset = 0;
  std::vector<std::uint8_t> bytes;  // count * stride
};

[[nodiscard]] PackedVertices packVertices(std::span<const Vertex> vertices);

// Indices as 16 bits when every one fits (meshes of up to 65536 vertices).
[[nodiscard]] bool fitsShortIndices(std::span<const std::uint32_t> indices);

}  // namespace bt
