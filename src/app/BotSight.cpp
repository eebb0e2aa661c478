/*
 * Turns one frame of the screen into a Sighting, keeping no state between calls. Tagged objects
 * are tested against the play camera and give exact positions, while minimap marks are turned back
 * from drawn pixels into world points round the rabbit. The two are then merged with the view
 * first, so that an exact sighting takes the place of an unpinned mark close to it.
 */
#include "app/BotSight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/GameManager.h"
#include "level/MapMarker.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/LineOfSight.h"

namespace bt {

namespace {

struct Lens {
  glm::mat4 viewProj{1.0f};
  Vec3 eye{0.0f};
};

// Empty while another camera is the current one; lookAtScreen then goes by the map alone. The
// screen size serves only for the aspect ratio.
std::optional<Lens> playLens(World& world, GameManager& gm) {
  Camera* cam = gm.MainCamera.get();
  if (!cam || Camera::current(world) != cam) return std::nullopt;
  Vec2 screen{1280.0f, 720.0f};
  if (const auto* info = world.service<ScreenInfo>()) screen = info->size;
  Lens lens;
  lens.viewProj = cam->view().viewProjection(screen.x / std::max(screen.y, 1.0f));
  lens.eye = cam->transform().position();
  return lens;
}

// On screen, in front, near enough, and nothing drawn opaque in between.
bool inView(World& world, const Lens& lens, const Vec3& point) {
  // A point is within the sides of the view while x and y lie between -w and w: with w 10, x 8
  // passes and x 12 fails. The negated test on w also turns away NaN.
  const glm::vec4 clip = lens.viewProj * glm::vec4(point, 1.0f);
  if (!(clip.w > 0.0f) || std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w) return false;
  if (glm::length(point - lens.eye) > kSightMetres) return false;
  return clearSight(world, lens.eye, point);
}

void seeTagged(World& world, const Lens& lens, const char* tag, float lift, std::vector<SeenThing>& out) {
  for (GameObject* o : world.objectsWithTag(tag)) {
    if (!o->activeInHierarchy()) continue;
    // The raised point decides whether the thing is seen, but the unraised position is what gets
    // stored.
    const Vec3 p = o->transform().position();
    if (inView(world, lens, p + Vec3(0.0f, lift, 0.0f))) out.push_back({p, false});
  }
}

// The marks drawn on the minimap, as world points round the rabbit.
struct MapMarks {
  std::vector<SeenThing> enemies, family, goals;
};

MapMarks readMap(World& world, GameManager& gm, const Vec3& self) {
  MapMarks marks;
  Image* map = gm.MiniMap.get();
  if (!map || !map->gameObject().activeInHierarchy()) return marks;
  auto* mapRt = map->gameObject().getComponent<RectTransform>();
  if (!mapRt) return marks;
  const Rect r = mapRt->screenRect();
  Vec2 screen{1280.0f, 720.0f};
  if (const auto* info = world.service<ScreenInfo>()) screen = info->size;
  // Slid out of sight, or still sliding in.
  if (r.w < 1.0f || r.x < 0.0f || r.y < 0.0f || r.x + r.w > screen.x || r.y + r.h > screen.y) return marks;
  const Vec2 up = shownMapUp(world);
  // A quarter turn of up, in world x and z: if +z is up on the map, (0, 1), then right is (1, 0),
  // or +x.
  const Vec2 right{up.y, -up.x};
  for (MapMarker* mark : map->gameObject().getComponentsInChildren<MapMarker>()) {
    GameObject& o = mark->gameObject();
    auto* image = o.getComponent<Image>();
    auto* rt = o.getComponent<RectTransform>();
    if (!image || !rt || !o.activeInHierarchy() || image->color.a <= 0.0f) continue;
    std::vector<SeenThing>* into = nullptr;
    const std::string& sprite = image->sprite.name;
    if (sprite == "map_enemy" || sprite == "map_prey") into = &marks.enemies;
    if (sprite == "map_family") into = &marks.family;
    if (sprite == "star_filled") into = &marks.goals;
    if (!into) continue;
    // Where the eye puts it: on a whole pixel, within the ground the marks lie on.
    const Vec2 c = glm::round(rt->screenRect().center());
    Rect ground = r;
    if (Transform* parent = o.transform().parent()) {
      if (auto* prt = parent->gameObject().getComponent<RectTransform>()) ground = prt->screenRect();
    }
    // Runs from -0.5 to 0.5 across the ground, with y flipped because screen y grows downward. On
    // a ground starting at x 100 and 200 wide, a mark at 250 gives 0.25; with worldSize 80 that is
    // 20 m to the map's right.
    const Vec2 m{(c.x - ground.x) / ground.w - 0.5f, 0.5f - (c.y - ground.y) / ground.h};
    // The drawing's scale, as a player learns it from walking about.
    const Vec2 d = (m.x * right + m.y * up) * mark->worldSize;
    // The 0.01 leaves room for the pixel rounding: with an inset of 0.05, a mark counts as pinned
    // from 0.44 outwards.
    const bool pinned = std::max(std::abs(m.x), std::abs(m.y)) >= 0.5f - mark->edgeInset() - 0.01f;
    // The map shows no height, so the point takes the rabbit's own.
    into->push_back({self + Vec3(d.x, 0.0f, d.y), pinned});
  }
  return marks;
}

// What the view shows exactly, then the map's marks of things not in view.
void merge(std::vector<SeenThing>& seen, const std::vector<SeenThing>& fromMap) {
  // Counted before the loop adds to the list, so marks are compared with view sightings and not
  // with each other. Pinned marks skip the comparison, as they give no real position.
  const std::size_t inView = seen.size();
  for (const SeenThing& m : fromMap) {
    bool same = false;
    for (std::size_t i = 0; i < inView && !m.wayOnly; ++i) {
      same = same || glm::length(Vec2(seen[i].at.x - m.at.x, seen[i].at.z - m.at.z)) < 3.0f;
    }
    if (!same) seen.push_back(m);
  }
}

}  // namespace

Sighting lookAtScreen(World& world, GameManager& gm) {
  Sighting s;
  s.t = world.time().time;
  Transform* player = gm.Player.get();
  if (!player) return s;
  s.self = player->position();
  std::vector<SeenThing> goals;
  if (const auto lens = playLens(world, gm)) {
    seeTagged(world, *lens, "Enemy", 0.3f, s.enemies);
    seeTagged(world, *lens, "Ally", 0.3f, s.family);
    seeTagged(world, *lens, "Checkpoint", 0.5f, goals);
  }
  const MapMarks map = readMap(world, gm, s.self);
  merge(s.enemies, map.enemies);
  merge(s.family, map.family);
  merge(goals, map.goals);
  // The star marks the nearest goal; one in view is nearer to hand.
  for (const SeenThing& g : goals) {
    // Only a pinned goal gives way, and only to an exact one; otherwise the earliest in the list
    // stays.
    if (!s.goal || (s.goal->wayOnly && !g.wayOnly)) s.goal = g;
  }
  for (Button* b : world.findObjectsOfType<Button>()) {
    if (b->gameObject().name() == "ActionButton" && b->isInteractable()) s.actionOffered = true;
  }
  return s;
}

}  // namespace bt
