#pragma once
// The minimap's ground: a window onto a top-down picture of the jungle (north
// up, east right), centred on the player and turned as the map's marks are, so
// that a mark lies on the ground it stands on.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

// Which part of the picture the map shows: the uv rect (left, top, width,
// height; v down) and its turn about its middle, as an Image draws them.
struct GroundWindow {
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  float turn = 0.0f;  // radians
};

// The window for a map centred on `centre` (x, z), `metresAcross` wide, whose up
// points along `up` (x, z, unit length), on a picture `pictureMetres` wide
// centred on `pictureCentre`.
[[nodiscard]] GroundWindow groundWindow(Vec2 centre, float metresAcross, Vec2 up, Vec2 pictureCentre,
                                        float pictureMetres);

// The picture's uv shown at `mapUv` (0..1 across and down the map).
[[nodiscard]] Vec2 groundUvAt(const GroundWindow& w, Vec2 mapUv);

class MapGround : public Component {
 public:
  Ref<Transform> centreOn;
  float worldSize = 120.0f;      // metres across the map
  float pictureMetres = 560.0f;  // metres across the picture
  Vec2 pictureCentre{0.0f};      // x, z at the picture's middle

  static void reflect(Reflector<MapGround>& r);

 protected:
  void lateUpdate() override;
};

}  // namespace bt
