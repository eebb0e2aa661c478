#include "level/WorldFloor.h"

#include "platform/core/World.h"
#include "platform/terrain/Terrain.h"

namespace bt {

float WorldFloor::groundAt(World& world, float x, float z) {
  // Looked up once (a scan of the scene); again only if the one found went away.
  if (!looked_ || (hadTerrain_ && !terrain_)) {
    looked_ = true;
    Terrain* t = world.findObjectOfType<Terrain>();
    terrain_ = t ? t->ref<Terrain>() : Ref<Terrain>();
    hadTerrain_ = t != nullptr;
  }
  const Terrain* t = terrain_.get();
  return t ? t->heightAt(x, z) : kNoTerrainFloor + kDepth;
}

bool WorldFloor::below(World& world, const Vec3& p) { return p.y < groundAt(world, p.x, p.z) - kDepth; }

}  // namespace bt
