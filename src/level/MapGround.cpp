/*
 * Sets the Image's uv rect and turn to show the part of the ground picture round centreOn.
 * lateUpdate() takes its up direction from shownMapUp(), as the markers do, so both turn together.
 * groundUvAt() goes from a point on the map to the picture's uv.
 */
#include "level/MapGround.h"

#include <algorithm>
#include <cmath>

#include "level/MapMarker.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphics.h"

namespace bt {

void MapGround::reflect(Reflector<MapGround>& r) {
  r.field("centreOn", &MapGround::centreOn)
      .field("worldSize", &MapGround::worldSize)
      .field("pictureMetres", &MapGround::pictureMetres)
      .field("pictureCentre", &MapGround::pictureCentre);
}

GroundWindow groundWindow(Vec2 centre, float metresAcross, Vec2 up, Vec2 pictureCentre, float pictureMetres) {
  const float span = std::max(pictureMetres, 1e-3f);
  // v runs down while z runs north, hence the minus. At the picture's centre, 120 m of 560 gives w
  // = 0.214 and a left edge at 0.393.
  const Vec2 mid{0.5f + (centre.x - pictureCentre.x) / span, 0.5f - (centre.y - pictureCentre.y) / span};
  const float w = metresAcross / span;
  GroundWindow g;
  g.uvRect = {mid.x - w * 0.5f, mid.y - w * 0.5f, w, w};
  // The map's up shows the picture's `up` (x east, -z down the picture): turned from north by this much.
  g.turn = std::atan2(up.x, up.y);
  return g;
}

Vec2 groundUvAt(const GroundWindow& w, Vec2 mapUv) {
  // Used below as top left, top right, bottom right, bottom left.
  const auto k = uvCorners({w.uvRect.x, w.uvRect.y, w.uvRect.z, w.uvRect.w}, w.turn);
  const Vec2 top = glm::mix(k[0], k[1], mapUv.x);
  const Vec2 bottom = glm::mix(k[3], k[2], mapUv.x);
  return glm::mix(top, bottom, mapUv.y);
}

void MapGround::lateUpdate() {
  auto* image = gameObject().getComponent<Image>();
  const Transform* c = centreOn.get();
  if (!image || !c) return;
  const GroundWindow g = groundWindow({c->position().x, c->position().z}, worldSize, shownMapUp(world()),
                                      pictureCentre, pictureMetres);
  image->uvRect = g.uvRect;
  image->uvTurn = g.turn;
}

}  // namespace bt
