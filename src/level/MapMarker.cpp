#include "level/MapMarker.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace bt {

void MapMarker::reflect(Reflector<MapMarker>& r) {
  r.field("follow", &MapMarker::follow)
      .field("followTag", &MapMarker::followTag)
      .field("worldCenter", &MapMarker::worldCenter)
      .field("worldSize", &MapMarker::worldSize);
}

void MapMarker::lateUpdate() {
  Transform* target = follow.get();
  if (!target && !followTag.empty()) {
    for (GameObject* o : world().objects()) {
      if (o->activeInHierarchy() && o->compareTag(followTag)) {
        target = &o->transform();
        break;
      }
    }
  }
  auto* dot = gameObject().getComponent<Image>();
  if (dot) dot->color.a = target ? 1.0f : 0.0f;
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!target || !rt) return;
  const Rect parent = parentRectOf(gameObject());
  const Vec3 p = target->position();
  // North (+Z) is up on the map.
  const float u = glm::clamp((p.x - worldCenter.x) / worldSize + 0.5f, 0.0f, 1.0f);
  const float v = glm::clamp(0.5f - (p.z - worldCenter.y) / worldSize, 0.0f, 1.0f);
  rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
  rt->anchoredPosition = {u * parent.w, v * parent.h};
}

}  // namespace bt
