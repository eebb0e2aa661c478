/*
 * Fills an area with prefab copies by trial: awake draws a random candidate, drops it if it lies
 * on kept-off ground or too near an earlier copy, and otherwise instantiates it under this object.
 * placed_ is both the result and the list that later candidates are tested against.
 */
#include "platform/terrain/Scatter.h"

#include <random>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/terrain/Terrain.h"

namespace bt {

void Scatter::reflect(Reflector<Scatter>& r) {
  r.field("terrain", &Scatter::terrain)
      .field("prefabs", &Scatter::prefabs)
      .field("count", &Scatter::count)
      .field("seed", &Scatter::seed)
      .field("areaCenter", &Scatter::areaCenter)
      .field("areaSize", &Scatter::areaSize)
      .field("spacing", &Scatter::spacing)
      .field("keepOff", &Scatter::keepOff)
      .field("scaleMin", &Scatter::scaleMin)
      .field("scaleMax", &Scatter::scaleMax)
      .field("sink", &Scatter::sink);
}

void Scatter::awake() {
  Terrain* ground = terrain.get();
  if (prefabs.empty()) return;
  // A fixed engine and hand-rolled draws: std distributions differ between libraries.
  std::mt19937 rng{static_cast<std::uint32_t>(seed)};
  // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and always
  // below 1.
  auto uniform = [&rng] { return float(rng() >> 8) / float(1u << 24); };
  // Bounds the search when the area is too full: a count of 50 gets 1000 tries.
  const int attempts = count * 20;
  for (int i = 0; i < attempts && int(placed_.size()) < count; ++i) {
    // All five values are drawn before any test, so a rejected candidate uses up as many as a
    // placed one. Changing their number or order changes the layout for every seed.
    const float x = areaCenter.x + (uniform() - 0.5f) * areaSize.x;
    const float z = areaCenter.y + (uniform() - 0.5f) * areaSize.y;
    const float yaw = uniform() * 360.0f;
    const float scale = scaleMin + (scaleMax - scaleMin) * uniform();
    const std::size_t which = std::size_t(uniform() * float(prefabs.size())) % prefabs.size();
    if (ground && ground->onFlatOrPath(x, z, keepOff)) continue;
    bool crowded = false;
    for (const Vec3& p : placed_) {
      // Compares squares and ignores height: with spacing 4, copies exactly 4 apart are allowed.
      if ((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) < spacing * spacing) {
        crowded = true;
        break;
      }
    }
    if (crowded) continue;
    const float y = (ground ? ground->heightAt(x, z) : transform().position().y) - sink;
    const Prefab& prefab = prefabs[which];
    if (!prefab) continue;
    GameObject* copy = world().instantiate(*prefab.blueprint, Vec3(x, y, z), quatFromEulerDegrees({0, yaw, 0}),
                                           &transform());
    if (!copy) continue;
    // Multiplies the prefab's own scale rather than replacing it.
    copy->transform().setLocalScale(copy->transform().localScale() * scale);
    // Recorded only after a copy exists, so failed tries neither block space nor count.
    placed_.push_back({x, y, z});
  }
  if (int(placed_.size()) < count) {
    log::warning("scatter '" + gameObject().name() + "': room for " + std::to_string(placed_.size()) + " of " +
                 std::to_string(count));
  }
}

void registerTerrainComponents(TypeRegistry& types) {
  types.add<Terrain>("Terrain");
  types.add<Scatter>("Scatter");
}

}  // namespace bt
