#pragma once
// A dot on the minimap that follows a world object: the player, or the first
// active object with a tag (the current objective).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class MapMarker : public Component {
 public:
  Ref<Transform> follow;   // when empty, the first active object tagged followTag
  std::string followTag;
  Vec2 worldCenter{0.0f};  // x, z shown at the map's centre
  float worldSize = 120.0f;  // metres across the map

  static void reflect(Reflector<MapMarker>& r);

 protected:
  void lateUpdate() override;
};

}  // namespace bt
