/*
 * Answers the player's entry in three steps: it moves the player, tightens the camera, then
 * switches the two item lists. Each step passes over what it can't find, so a missing target or
 * camera doesn't hold back the lists.
 */
#include "missions/IntoCave.h"

#include "level/GameManager.h"
#include "platform/camera/FollowCamera.h"
#include "platform/world/Collider.h"

namespace bt {

namespace {
void switchAll(const std::vector<Ref<GameObject>>& items, bool on) {
  if (items.empty() || !items.front()) return;
  // Past the first entry, empty references are passed over one by one.
  for (const auto& item : items) {
    if (GameObject* o = item.get()) o->setActive(on);
  }
}
}  // namespace

void IntoCave::reflect(Reflector<IntoCave>& r) {
  r.field("GM", &IntoCave::GM)
      .field("PosObject", &IntoCave::PosObject)
      .field("OffItems", &IntoCave::OffItems)
      .field("OnItems", &IntoCave::OnItems);
}

void IntoCave::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  GameManager* gm = GM.get();
  if (!gm) gm = GameManager::Instance;
  if (gm) {
    Transform* player = gm->Player.get();
    if (const Transform* to = PosObject.get(); player && to) {
      player->setPosition(to->position());
      player->setRotation(to->rotation());
    }
    if (Camera* cam = gm->MainCamera.get()) {
      if (auto* follow = cam->gameObject().getComponent<FollowCamera>()) {
        follow->distance = 6.0f;
        follow->targetHeight = 2.0f;
        follow->minVerticalAngle = 0.0f;
        follow->maxVerticalAngle = 10.0f;
      }
    }
  }
  // Off comes before on, so an object in both lists ends up switched on.
  switchAll(OffItems, false);
  switchAll(OnItems, true);
}

}  // namespace bt
