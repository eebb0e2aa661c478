/*
 * Gathers meshes, boxes and height grids into one shared triangle list in world space. Each append
 * offsets its indices by the number of vertices already there, so earlier triangles keep their
 * meaning; addBox goes through addMesh, while addHeightfield writes its grid directly.
 */
#include "platform/nav/NavGeometry.h"

#include <cassert>

namespace bt {

void NavGeometry::addMesh(std::span<const glm::vec3> meshVertices,
                          std::span<const std::uint32_t> meshIndices, const glm::mat4& transform) {
  assert(meshIndices.size() % 3 == 0);
  // Must be read before the vertices are appended: with 8 already there, the mesh's index 2
  // becomes 10.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + meshVertices.size());
  for (const glm::vec3& v : meshVertices) vertices.emplace_back(transform * glm::vec4(v, 1.0f));
  indices.reserve(indices.size() + meshIndices.size());
  for (std::uint32_t i : meshIndices) indices.push_back(base + i);
}

void NavGeometry::addBox(const glm::mat4& transform, glm::vec3 halfExtents) {
  const glm::vec3 h = halfExtents;
  // The bottom corners are 0 to 3 and the top ones 4 to 7 in the same order, so corner i + 4 lies
  // above corner i.
  const glm::vec3 corners[8] = {
      {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z},
      {-h.x, h.y, -h.z},  {h.x, h.y, -h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z},
  };
  // Outward-facing (counter-clockwise seen from outside): the top must face up
  // to be walkable; the bake ignores the winding of the rest.
  static constexpr std::uint32_t kTris[36] = {
      4, 6, 5, 4, 7, 6,  // top
      0, 1, 2, 0, 2, 3,  // bottom
      0, 4, 5, 0, 5, 1,  // -z
      3, 2, 6, 3, 6, 7,  // +z
      0, 3, 7, 0, 7, 4,  // -x
      1, 5, 6, 1, 6, 2,  // +x
  };
  addMesh(corners, kTris, transform);
}

void NavGeometry::addHeightfield(glm::vec3 origin, int columns, int rows, float spacing,
                                 std::span<const float> heights) {
  assert(columns >= 2 && rows >= 2);
  assert(heights.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + heights.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      vertices.emplace_back(origin.x + static_cast<float>(c) * spacing,
                            origin.y + heights[static_cast<std::size_t>(r * columns + c)],
                            origin.z + static_cast<float>(r) * spacing);
    }
  }
  // Two triangles per cell: 3 x 3 samples make 2 x 2 cells and 24 indices.
  indices.reserve(indices.size() + static_cast<std::size_t>((columns - 1) * (rows - 1) * 6));
  const auto cols = static_cast<std::uint32_t>(columns);
  for (std::uint32_t r = 0; r + 1 < static_cast<std::uint32_t>(rows); ++r) {
    for (std::uint32_t c = 0; c + 1 < cols; ++c) {
      // With base 0 and 3 columns, the cell at r = 1, c = 0 has i00 = 3, i10 = 4, i01 = 6 and i11
      // = 7. Both loops stop one sample early because a cell reaches into the next row and column.
      const std::uint32_t i00 = base + r * cols + c;
      const std::uint32_t i10 = i00 + 1;
      const std::uint32_t i01 = i00 + cols;
      const std::uint32_t i11 = i01 + 1;
      // Counter-clockwise seen from above (+Y), so the normals point up.
      indices.insert(indices.end(), {i00, i01, i11, i00, i11, i10});
    }
  }
}

}  // namespace bt
