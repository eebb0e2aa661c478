#pragma once
// The enemy quest, on the GameManager's object: the number of deaths the
// current level still needs, from that level's QuestID record. Every death of
// a creature counts (RemaningEnemies); when one is left, levels 3 and 8 let a
// waiting enemy join, and at zero the level's success sequence runs (again
// for every death after that).
//
// The count is taken from the level ID in the first frame's update, after
// every start of the scene, so the level setup has fixed the ID whatever the
// order of the components.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

// One level's enemies, in a fixed order; those that join later start switched off.
struct QuestID {
  std::vector<Ref<GameObject>> Enemies;

  static void reflect(Reflector<QuestID>& r) { r.field("Enemies", &QuestID::Enemies); }
};

class QuestGame : public Component {
 public:
  int LevelID = 0;
  std::vector<QuestID> QID;  // indexed by level ID, 0 to 15
  int value = 0;             // deaths still needed

  // One death.
  void RemaningEnemies();
  // The nearest to `from` of the level's enemies that are about and alive; null when none is.
  [[nodiscard]] Transform* nearestEnemy(const Vec3& from);

  static void reflect(Reflector<QuestGame>& r);

 protected:
  void update() override;

 private:
  void readLevel();
  void joinEnemy(int index);
  bool ready_ = false;
};

}  // namespace bt
