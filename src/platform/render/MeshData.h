#pragma once
// Plain geometry and image data shared by model loading, generators and the renderer.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bt {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec4 color{1.0f};  // vertex colour, multiplied with the texture (white when none)
  glm::vec2 uv{0.0f};
};

struct MeshData {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
  // Light of its own (a material's emissive colour), shown as far as it is dark:
  // eyes that catch the light at night. Zero for everything else.
  glm::vec3 emissive{0.0f};
};

struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
};

}  // namespace bt
