#pragma once
// Draws the world's drawable components (terrain, water, models, particles)
// through SceneRenderer contributors. GPU meshes are made on first sight and
// released when their component goes.

namespace bt {
class SceneRenderer;
// Registers the contributors with the renderer bridge.
void addWorldDrawing(SceneRenderer& view);
}  // namespace bt
