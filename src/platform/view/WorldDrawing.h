#pragma once
// Draws the world's drawable components (terrain, water, models, particles)
// through SceneRenderer contributors. GPU meshes are made on first sight and
// released when their component goes.

#include <string>

#include "platform/core/Math.h"

namespace bt {
class SceneRenderer;

// The name of a model's far version ("tree" -> "tree_far", "models/tree.glb" -> "models/tree_far.glb").
std::string farModelName(const std::string& name);

// Which merge of a scenery area (cell cellX, cellZ of size cell) shows from eye:
// the far one once the area's nearest edge is beyond farDistance on the ground plane.
enum class SceneryLod { Near, Far };
SceneryLod sceneryLodAt(const Vec3& eye, int cellX, int cellZ, float cell, float farDistance);

// Registers the contributors with the renderer bridge.
void addWorldDrawing(SceneRenderer& view);
}  // namespace bt
