#pragma once
// A heightfield collider for terrain, described in scene data.
//
// The grid has `columns` x `rows` samples `cellSize` metres apart along +X and
// +Z from the object's position (its corner, not its middle); the object's
// rotation and scale are not applied. Heights (metres above the object) come
// from `heights` (row-major, row * columns + column) when it holds exactly
// columns * rows values, otherwise they are generated from `seed`:
//   height = baseHeight + slope.x * x + slope.y * z + amplitude * noise(x, z)
// with smooth value noise of `octaves` octaves at `frequency` features per metre
// (amplitude 0 gives a plain tilted plane). The same fields give the same
// terrain on every machine.
//
// On an object that carries the game's Terrain component, the collider takes
// that terrain's grid and heights instead, so what is drawn is what is walked.

#include <vector>

#include "platform/world/Collider.h"

namespace bt {

class TerrainCollider : public Collider {
 public:
  int columns = 65;
  int rows = 65;
  float cellSize = 1.0f;
  std::vector<float> heights;
  int seed = 1;
  float amplitude = 0.0f;
  float frequency = 0.05f;
  int octaves = 3;
  float baseHeight = 0.0f;
  Vec2 slope{0.0f};

  // The grid in use: sample (0, 0) at `origin`, heights relative to origin.y.
  struct Grid {
    Vec3 origin{0.0f};
    int columns = 0;
    int rows = 0;
    float cellSize = 1.0f;
    const std::vector<float>* heights = nullptr;
    [[nodiscard]] bool valid() const {
      return columns >= 2 && rows >= 2 && cellSize > 0 && heights &&
             heights->size() == std::size_t(columns) * std::size_t(rows);
    }
  };
  [[nodiscard]] Grid grid() const;
  // Heights in use (row-major), generated on first use.
  [[nodiscard]] const std::vector<float>& samples() const { return *grid().heights; }
  // Surface height under a world point (bilinear between samples, the same
  // surface the collider presents up to its triangulation); nullopt outside.
  [[nodiscard]] std::optional<float> heightAt(float worldX, float worldZ) const;
  // Regenerates the samples after the fields changed (before the collider is built).
  void invalidate() { samples_.clear(); }

  static void reflect(Reflector<TerrainCollider>& r);

 protected:
  std::optional<ColliderShape> makeShape(const Vec3& scale) const override;
  bool seenByTriggers() const override { return false; }
  int defaultLayer() const override { return kLevelGeometryLayer; }
  void shapePose(Vec3& position, Quat& rotation) const override;
  void addNavGeometry(NavGeometry& out) const override;

 private:
  const std::vector<float>& ownSamples() const;
  mutable std::vector<float> samples_;
};

// Deterministic smooth value noise in about -1..1.
[[nodiscard]] float terrainNoise(int seed, float x, float z, int octaves);

}  // namespace bt
