#pragma once
// Static triangle soup that a navigation mesh is baked from.
//
// World space, metres, Y up. Triangles may face either way: the bake only
// keeps surfaces whose upward slope is walkable, so box sides and ceilings act
// as obstacles. The geometry is plain data; the bake copies nothing it keeps.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace bt {

struct NavGeometry {
  std::vector<glm::vec3> vertices;
  // Three indices per triangle into `vertices`.
  std::vector<std::uint32_t> indices;

  [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
  [[nodiscard]] bool empty() const { return indices.empty(); }

  // Appends a mesh, transforming its vertices into world space.
  void addMesh(std::span<const glm::vec3> meshVertices, std::span<const std::uint32_t> meshIndices,
               const glm::mat4& transform = glm::mat4(1.0f));

  // Appends the 12 triangles of a box with the given half extents, placed by `transform`.
  void addBox(const glm::mat4& transform, glm::vec3 halfExtents);

  // Appends a regular grid of height samples: `columns` x `rows` samples laid
  // out along +X and +Z from `origin`, `spacing` metres apart; heights are
  // row-major (index = row * columns + column) and added to origin.y.
  // Needs at least 2 x 2 samples and heights.size() == columns * rows.
  void addHeightfield(glm::vec3 origin, int columns, int rows, float spacing,
                      std::span<const float> heights);
};

}  // namespace bt
