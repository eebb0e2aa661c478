/*
 * Lets scene data wire buttons to a scene change or to panels, by name and by index.
 */
#include "frontend/MenuHelpers.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt {

void SceneButton::reflect(Reflector<SceneButton>& r) {
  r.field("sceneName", &SceneButton::sceneName).op("Open", &SceneButton::Open);
}

void SceneButton::Open() { world().loadScene(sceneName); }

void PanelSwitch::reflect(Reflector<PanelSwitch>& r) {
  r.field("Targets", &PanelSwitch::Targets).op("Show", &PanelSwitch::Show).op("Hide", &PanelSwitch::Hide);
}

namespace {
void switchAt(const std::vector<Ref<GameObject>>& targets, int index, bool on) {
  // An index outside the list is ignored, so a wrong number in the scene data switches nothing. An
  // entry whose object is gone is skipped as well.
  if (index < 0 || std::size_t(index) >= targets.size()) return;
  if (GameObject* g = targets[std::size_t(index)].get()) g->setActive(on);
}
}  // namespace

void PanelSwitch::Show(int index) { switchAt(Targets, index, true); }
void PanelSwitch::Hide(int index) { switchAt(Targets, index, false); }

}  // namespace bt
