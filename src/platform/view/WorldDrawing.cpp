#include "platform/view/WorldDrawing.h"

#include <map>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/terrain/Terrain.h"
#include "platform/view/SceneRenderer.h"

namespace bt {
namespace {

struct TerrainMeshes {
  struct Entry {
    Ref<Terrain> owner;
    MeshHandle mesh;
  };
  std::map<const Terrain*, Entry> entries;

  void draw(RenderFrame& frame, SceneRenderer& view) {
    IRenderer& r = view.renderer();
    for (auto it = entries.begin(); it != entries.end();) {
      if (!it->second.owner) {
        r.destroyMesh(it->second.mesh);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    for (Terrain* t : view.world().findObjectsOfType<Terrain>()) {
      auto it = entries.find(t);
      if (it == entries.end()) it = entries.emplace(t, Entry{t->ref<Terrain>(), r.createMesh(t->mesh())}).first;
      const Vec3 o = t->transform().position();
      frame.opaque.push_back(MeshDraw{it->second.mesh, glm::translate(Mat4(1.0f), o), {}, Vec4(1.0f), false});
    }
  }
};

}  // namespace

void addWorldDrawing(SceneRenderer& view) {
  auto terrains = std::make_shared<TerrainMeshes>();
  view.addContributor([terrains](RenderFrame& f, SceneRenderer& v) { terrains->draw(f, v); });
}

}  // namespace bt
