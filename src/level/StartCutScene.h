#pragma once
// The opening flight of one level: from a start point toward a target point.

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace bt {

struct StartCutScene {
  Ref<Transform> StartPoint;
  Ref<Transform> TargetPoint;
  float TimeOfScene = 3.0f;

  static void reflect(Reflector<StartCutScene>& r) {
    r.field("StartPoint", &StartCutScene::StartPoint)
        .field("TargetPoint", &StartCutScene::TargetPoint)
        .field("TimeOfScene", &StartCutScene::TimeOfScene);
  }
};

}  // namespace bt
