/*
 * Places a mark on the map for an object in the world. Each lateUpdate() picks the object with
 * target(), turns its position into map uv with mapPoint(), and scales that by the parent's rect.
 * shownMapUp() gives the direction that points up the map, and the same direction turns the
 * object's facing into a nudge and a sprite number. With no target the mark is hidden through its
 * alpha.
 */
#include "level/MapMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace bt {

void MapMarker::reflect(Reflector<MapMarker>& r) {
  r.field("follow", &MapMarker::follow)
      .field("followTag", &MapMarker::followTag)
      .field("rank", &MapMarker::rank)
      .field("nameHas", &MapMarker::nameHas)
      .field("nameLacks", &MapMarker::nameLacks)
      .field("centreOn", &MapMarker::centreOn)
      .field("worldCenter", &MapMarker::worldCenter)
      .field("worldSize", &MapMarker::worldSize)
      .field("edge", &MapMarker::edge)
      .field("heading", &MapMarker::heading)
      .field("headingSprite", &MapMarker::headingSprite)
      .field("frameBorder", &MapMarker::frameBorder);
}

// Steps run clockwise from straight up the map, with y down: (0, -1) is step 0 and (1, 0) a
// quarter of kHeadingSteps. Leftward directions give a negative step, which the double modulo
// brings back into range.
int headingStep(Vec2 mapDir) {
  if (glm::length(mapDir) < 1e-6f) return 0;
  const float turn = std::atan2(mapDir.x, -mapDir.y) / (2.0f * glm::pi<float>());
  const int step = int(std::lround(turn * float(kHeadingSteps)));
  return ((step % kHeadingSteps) + kHeadingSteps) % kHeadingSteps;
}

MapPoint mapPoint(const Vec3& world, Vec2 centre, float metresAcross, Vec2 up, float inset) {
  const Vec2 d{world.x - centre.x, world.z - centre.y};
  // Right of `up` as the view shows it: looking down +Z, +X is on the right.
  const Vec2 right{up.y, -up.x};
  Vec2 m{glm::dot(d, right), glm::dot(d, up)};
  m /= std::max(metresAcross, 1e-3f);
  MapPoint p;
  const float limit = std::max(0.0f, 0.5f - inset);
  const float far = std::max(std::abs(m.x), std::abs(m.y));
  if (far > limit) {
    // Scaling both axes alike keeps the direction from the centre. With 120 m across, inset 0.05
    // and up (0, 1), a point 120 m to the right has m.x = 1, is cut to 0.45 and lands at uv (0.95,
    // 0.5).
    m *= limit / far;
    p.beyond = true;
  }
  p.uv = {0.5f + m.x, 0.5f - m.y};
  return p;
}

// A camera looking straight up or down has no flat heading and is passed over; if none has one, +Z
// is up.
Vec2 mapUp(World& world) {
  for (GameObject* o : world.objectsWithTag("MainCamera")) {
    const Vec3 f = o->transform().forward();
    const Vec2 flat{f.x, f.z};
    if (glm::length(flat) > 1e-4f) return glm::normalize(flat);
  }
  return {0.0f, 1.0f};
}

// Only a stored 1 fixes north at the top; without a PrefStore the map turns with the camera.
Vec2 shownMapUp(World& world) {
  PrefStore* prefs = world.service<PrefStore>();
  return prefs && prefs->getInt(kMapNorthUpKey) == 1 ? Vec2(0.0f, 1.0f) : mapUp(world);
}

// As a share of the parent's shorter side: a mark 20 across with a border of 5 in a parent of 200
// gives (10 + 5) / 200 = 0.075.
float MapMarker::edgeInset() const {
  const auto* rt = gameObject().getComponent<RectTransform>();
  const Rect parent = parentRectOf(gameObject());
  const float across = std::min(parent.w, parent.h);
  if (!rt || across <= 0.0f) return kMapEdgeInset;
  // The mark's half size on its longer side: a square mark keeps its corners in as well.
  const float half = std::max(rt->sizeDelta.x, rt->sizeDelta.y) * 0.5f;
  return (half + frameBorder) / across;
}

// follow wins over the tag. Otherwise it is the rank-th nearest tagged object, 0 being the
// nearest, chosen afresh on each call, so marks with different ranks can share a tag and swap
// objects as distances change.
Transform* MapMarker::target() {
  if (Transform* t = follow.get()) return t;
  if (followTag.empty()) return nullptr;
  const Transform* c = centreOn.get();
  const Vec3 from = c ? c->position() : Vec3(worldCenter.x, 0.0f, worldCenter.y);
  std::vector<std::pair<float, Transform*>> tagged;
  for (GameObject* o : world().objectsWithTag(followTag)) {
    const std::string& name = o->name();
    if (!nameHas.empty() && name.find(nameHas) == std::string::npos) continue;
    if (!nameLacks.empty() && name.find(nameLacks) != std::string::npos) continue;
    tagged.emplace_back(glm::distance(o->transform().position(), from), &o->transform());
  }
  // nth_element needs rank inside the list; too few matches means no target.
  if (rank < 0 || rank >= int(tagged.size())) return nullptr;
  std::nth_element(tagged.begin(), tagged.begin() + rank, tagged.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return tagged[std::size_t(rank)].second;
}

void MapMarker::lateUpdate() {
  Transform* t = target();
  auto* dot = gameObject().getComponent<Image>();
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!t || !rt) {
    if (dot) dot->color.a = 0.0f;
    return;
  }
  const Vec2 up = shownMapUp(world());
  const Transform* c = centreOn.get();
  const Vec2 centre = c ? Vec2(c->position().x, c->position().z) : worldCenter;
  MapPoint p = mapPoint(t->position(), centre, worldSize, up, edgeInset());
  // Beyond the rim, a mark with edge set stays there at full alpha; without it the mark is hidden.
  if (dot) dot->color.a = (p.beyond && !edge) ? 0.0f : 1.0f;
  const Rect parent = parentRectOf(gameObject());
  Vec2 at{p.uv.x * parent.w, p.uv.y * parent.h};
  // Which way the followed object faces, across and down the map.
  const Vec3 f = t->forward();
  const Vec2 right{up.y, -up.x};
  const Vec2 flat{f.x, f.z};
  // The second part is negated because the map's y runs down, as headingStep() expects.
  const Vec2 ahead{glm::dot(flat, right), -glm::dot(flat, up)};
  if (heading != 0.0f && glm::length(ahead) > 1e-6f) at += glm::normalize(ahead) * heading;
  if (dot && !headingSprite.empty()) {
    char name[8];
    std::snprintf(name, sizeof name, "_%02d", headingStep(ahead));
    dot->sprite.name = headingSprite + name;
  }
  // With both anchors on one corner, the position is a plain offset from it in the parent's units.
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->anchoredPosition = at;
}

}  // namespace bt
