#pragma once
// The cave mouth: the player walking in arrives at PosObject, the follow
// camera closes in (distance 6, height 2, pitch 0..10) and the item lists are
// switched. It acts on every entry of the player and on nothing else.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

class GameManager;

class IntoCave : public Component {
 public:
  Ref<GameManager> GM;
  Ref<Transform> PosObject;
  // A list whose first entry is empty is skipped whole.
  std::vector<Ref<GameObject>> OffItems{Ref<GameObject>()};
  std::vector<Ref<GameObject>> OnItems{Ref<GameObject>()};

  static void reflect(Reflector<IntoCave>& r);

 protected:
  void onTriggerEnter(Collider& other) override;
};

}  // namespace bt
