#pragma once
// Helpers shared by the level control's source files (setup and loop,
// panels, cameras); not for other subsystems.

#include <string>
#include <string_view>

#include "ads/AdvertManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/services/AnalyticsService.h"

namespace bt::gm_detail {

inline constexpr const char* kStoreLink = "market://details?id=com.pellwick.burrowtide";

inline void setActive(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
template <class C>
void setObjectActive(const Ref<C>& c, bool on) {
  if (C* p = c.get()) p->gameObject().setActive(on);
}
inline AdvertManager* ads() { return AdvertManager::instance.get(); }

inline void logAnalytics(World& world, const char* standardName, int id) {
  if (auto* a = world.service<AnalyticsService>()) a->logEvent(std::string(standardName) + std::to_string(id));
}

// A component on an object by its registered type name: for companions of
// other subsystems that this controller only switches or feeds.
inline Component* componentNamed(GameObject& o, std::string_view typeName) {
  for (const auto& c : o.components()) {
    if (c->typeInfo() && c->typeInfo()->name == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace bt::gm_detail
