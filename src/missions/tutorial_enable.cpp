#include "missions/tutorial_enable.h"

#include <set>

#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/world/Collider.h"

namespace bt {

namespace {
// The levels whose tutorial panel this run has shown. It outlives the scene,
// so a retry (a fresh load of the same level) does not stop the player to
// teach the same thing again.
class TutorialMemory : public Component {
 public:
  std::set<int> shown;
};

TutorialMemory& memoryOf(World& world) {
  if (auto* m = world.findObjectOfType<TutorialMemory>()) return *m;
  GameObject& o = world.createObject("~Tutorials");
  world.dontDestroyOnLoad(o);
  return o.addComponent<TutorialMemory>();
}
}  // namespace

void tutorial_enable::onTriggerEnter(Collider& other) {
  // Trigger delivery reaches switched-off components too; once is enough.
  if (!enabled() || !other.gameObject().compareTag("Player")) return;
  if (auto* box = gameObject().getComponent<BoxCollider>()) box->setEnabled(false);
  setEnabled(false);
  GameManager* gm = GameManager::Instance;
  if (!memoryOf(world()).shown.insert(gm ? gm->ID : -1).second) return;
  if (GameObject* panel = gm ? gm->TutorialPanel.get() : nullptr) panel->setActive(true);
  world().setTimeScale(0.0f);
}

}  // namespace bt
