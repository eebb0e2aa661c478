#pragma once
// Draws the world's drawable components (terrain, water, models, particles)
// through SceneRenderer contributors. GPU meshes are made on first sight and
// released when their component goes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshData.h"

namespace bt {
class SceneRenderer;

// The ground's height samples, as a Terrain keeps them: (cells + 1)^2 row-major,
// rows along z, the grid centred on the terrain's origin, size metres a side.
struct GroundGrid {
  const std::vector<float>& heights;
  int cells = 0;
  float size = 0.0f;
};
// A piece of ground (as cut from the terrain's mesh) resampled every sampleEvery
// metres over the same footprint, its first and last grid lines kept, with skirts
// hanging skirt metres from its outline, in the piece's mean colour. Empty when
// the grid is unusable.
MeshData coarseGroundPiece(const MeshData& fine, const GroundGrid& grid, float sampleEvery, float skirt);

// The name of a model's far version ("tree" -> "tree_far", "models/tree.glb" -> "models/tree_far.glb"),
// or of another version by its suffix ("_tiny").
std::string farModelName(const std::string& name, std::string_view suffix = "_far");

// Which merge of a scenery area (cell cellX, cellZ of size cell) shows from eye:
// the far one once the area's nearest edge is beyond farDistance on the ground plane.
enum class SceneryLod { Near, Far };
SceneryLod sceneryLodAt(const Vec3& eye, int cellX, int cellZ, float cell, float farDistance);

// A ground shadow (a disc at a centre, of a radius) inside a pile of others: the
// discs within kPileReach of its radius, at about its height, ring it with no
// opening as wide as kPileGap, so their bodies and discs already darken its
// ground. One flag per disc.
inline constexpr float kPileReach = 1.6f;
inline constexpr float kPileGap = 1.75f;  // radians, 100 degrees: four at least
std::vector<bool> shadowsInPile(const std::vector<Vec3>& centres, const std::vector<float>& radii);

// Registers the contributors with the renderer bridge.
void addWorldDrawing(SceneRenderer& view);
}  // namespace bt
