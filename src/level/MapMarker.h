#pragma once
// A mark on the minimap that follows a world object: the player (with a
// heading pointer), the current objective, an enemy, a family member.
//
// The map is centred on `centreOn` (the player) when set, else on
// `worldCenter`, and shows `worldSize` metres across. It turns with the main
// camera, so that what is ahead on screen is up and what is right on screen is
// right; with the preference "MapNorthUp" at 1 it stays north (+Z) up and
// east (+X) right. A mark whose object lies beyond the map's edge sits on the
// edge in its direction when `edge` is set, and is hidden otherwise.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

inline constexpr const char* kMapNorthUpKey = "MapNorthUp";
// How far inside the frame an edge mark sits (a fraction of the map's size) when
// the caller names no inset of its own.
inline constexpr float kMapEdgeInset = 0.06f;

struct MapPoint {
  Vec2 uv{0.5f};         // 0..1 across and down the map
  bool beyond = false;   // pulled in to the edge
};

// Where `world` lies on a map centred on `centre` (x, z), `metresAcross`
// wide, whose up points along `up` (x, z; unit length, world north for a
// north-up map, the camera's flat forward for a turning one).
// Beyond the map's edge the point is pulled in to `inset` (a fraction of the map) from it.
[[nodiscard]] MapPoint mapPoint(const Vec3& world, Vec2 centre, float metresAcross, Vec2 up,
                                float inset = kMapEdgeInset);

// The flat forward of the main camera (the object tagged "MainCamera"), or north.
[[nodiscard]] Vec2 mapUp(World& world);
// What the map shows up: north with the preference "MapNorthUp" at 1, else mapUp.
[[nodiscard]] Vec2 shownMapUp(World& world);

// Images can't turn, so a heading arrow is one of kHeadingSteps pictures.
inline constexpr int kHeadingSteps = 16;
// Which of them points along `mapDir` (across and down the map): 0 up, then clockwise.
[[nodiscard]] int headingStep(Vec2 mapDir);

class MapMarker : public Component {
 public:
  Ref<Transform> follow;   // when empty, the rank-th nearest active object tagged followTag
  std::string followTag;
  int rank = 0;
  // Among the tagged objects, only those whose name holds `nameHas` (when set)
  // and none whose name holds `nameLacks` (when set): the chickens a level has
  // the rabbit catch are tagged as enemies, but are marked as prey, not as danger.
  std::string nameHas;
  std::string nameLacks;
  Ref<Transform> centreOn;
  Vec2 worldCenter{0.0f};  // x, z shown at the map's centre without centreOn
  float worldSize = 120.0f;  // metres across the map
  bool edge = false;
  // Pixels ahead of the followed object along its facing: the heading pointer.
  float heading = 0.0f;
  // With a name, the mark shows the sprite "<name>_<step>" (two digits) for its heading.
  std::string headingSprite;
  // Canvas units kept clear between an edge mark and the map's rim, besides the mark's own half size.
  float frameBorder = 3.0f;

  // How far in from the map's edge this mark's middle stays: a fraction of the map's size.
  [[nodiscard]] float edgeInset() const;

  static void reflect(Reflector<MapMarker>& r);

 protected:
  void lateUpdate() override;

 private:
  Transform* target();
};

}  // namespace bt
