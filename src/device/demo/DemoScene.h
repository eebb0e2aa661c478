#pragma once
// A jungle-ish test scene built from generated low-poly meshes: terrain, trees, rocks,
// a coloured cube, dust particles and a UI panel. Used by the demo program, the render
// tests and the render benchmark, so all three look at the same thing.

#include <vector>

#include "platform/render/Renderer.h"

namespace bt::demo {

// Flat-shaded generators (one normal per face: the game's low-poly look).
[[nodiscard]] MeshData makeTerrain(float size, int cells, float bumpHeight);
[[nodiscard]] MeshData makeCube(float edge);  // each face its own colour
[[nodiscard]] MeshData makeTree(int sides, float height, glm::vec4 leaves);
[[nodiscard]] MeshData makeRock(int subdivisions, float radius, unsigned seed);
[[nodiscard]] MeshData makeDisc(int sides, float radius);  // horizontal, facing up
[[nodiscard]] ImageData makeChecker(int size, int cells, glm::vec4 a, glm::vec4 b);
// White shapes with soft (anti-aliased) alpha edges, for UI: a disc and a rounded square
// whose corner radius is `radius` pixels (a 9-slice source with that border).
[[nodiscard]] ImageData makeDiscImage(int size);
[[nodiscard]] ImageData makeRoundedRectImage(int size, int radius);
[[nodiscard]] float terrainHeight(float x, float z, float bumpHeight);

struct SceneSettings {
  int trees = 40;
  int rocks = 30;
  int treeSides = 7;
  int particles = 200;
  bool ui = true;
};

class DemoScene {
 public:
  DemoScene(IRenderer& renderer, const SceneSettings& settings = {});
  ~DemoScene();
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // The frame at time t (seconds): the camera circles slowly, particles drift.
  void fill(RenderFrame& frame, float t, glm::ivec2 outputSize) const;
  [[nodiscard]] std::uint32_t triangleCount() const { return triangles_; }

  // Where fill() puts the UI panel and its title text (tests look there).
  static constexpr UiRect kPanel{40, 40, 420, 180};
  static constexpr UiRect kTitle{60, 56, 380, 40};
  static constexpr glm::vec4 kPanelColor{0.10f, 0.35f, 0.20f, 1.0f};
  static constexpr glm::vec4 kTitleColor{1.0f, 0.85f, 0.20f, 1.0f};

 private:
  IRenderer& renderer_;
  SceneSettings settings_;
  MeshHandle terrain_, cube_, tree_, palm_, rock_, shadow_;
  TextureHandle checker_, disc_, rounded_;
  std::vector<MeshDraw> statics_;
  std::vector<TransparentDraw> shadows_;
  std::uint32_t triangles_ = 0;
};

}  // namespace bt::demo
