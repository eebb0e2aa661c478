#pragma once
// The ground of a level: a heightfield made from a seed and a few shapes
// (clearings, paths, a pond), with a faceted, vertex-coloured mesh for the
// renderer and the same heights for collision and the navigation bake.
//
// The grid is centred on the object's position; `size` metres on a side,
// `cells` cells on a side. Heights are made once, when the component wakes.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/MeshData.h"

namespace bt {

struct TerrainFlat {
  Vec2 center{0.0f};  // x, z
  float radius = 8.0f;
  float height = 0.0f;  // relative to the object
  static void reflect(Reflector<TerrainFlat>& r) {
    r.field("center", &TerrainFlat::center).field("radius", &TerrainFlat::radius).field("height", &TerrainFlat::height);
  }
};

struct TerrainPath {
  std::vector<Vec2> points;  // x, z
  float width = 3.0f;
  static void reflect(Reflector<TerrainPath>& r) {
    r.field("points", &TerrainPath::points).field("width", &TerrainPath::width);
  }
};

class Terrain : public Component {
 public:
  float size = 160.0f;
  int cells = 80;
  int seed = 7;
  float hillHeight = 6.0f;
  float hillScale = 38.0f;  // metres per hill
  float edgeRise = 14.0f;   // the border climbs so the world reads as a valley
  std::vector<TerrainFlat> flats;
  std::vector<TerrainPath> paths;
  Vec2 pondCenter{0.0f};
  float pondRadius = 0.0f;  // 0: no pond
  float pondDepth = 1.6f;
  Color grass{0.36f, 0.58f, 0.24f, 1.0f};
  Color grassDark{0.24f, 0.45f, 0.2f, 1.0f};
  Color dirt{0.55f, 0.42f, 0.27f, 1.0f};
  Color sand{0.78f, 0.7f, 0.5f, 1.0f};

  // World height at a world x, z (bilinear between samples); the edge height outside.
  float heightAt(float x, float z) const;
  Vec3 normalAt(float x, float z) const;
  // Distance from a world point to the nearest path centre line (large when none).
  float pathDistance(float x, float z) const;
  bool onFlatOrPath(float x, float z, float margin = 0.0f) const;
  float waterLevel() const;

  // Sample grid (row-major, (cells + 1)^2 values, relative to the object's y).
  const std::vector<float>& heights();
  Vec3 gridOrigin() const;  // world position of sample (0, 0)
  float cellSize() const { return size / float(cells); }
  // The render mesh in the object's space.
  const MeshData& mesh();
  // Frees the render mesh once the renderer holds its own copy; mesh() makes it again.
  void releaseMesh() { mesh_ = MeshData{}; }

  static void reflect(Reflector<Terrain>& r);

 protected:
  void awake() override { heights(); }

 private:
  float baseHeight(float lx, float lz) const;
  void build();
  std::vector<float> heights_;
  MeshData mesh_;
  bool built_ = false;
};

}  // namespace bt
