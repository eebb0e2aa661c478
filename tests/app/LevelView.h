#pragma once
// A story level in a serviced world, started as a person starts it (past the
// opening flight and the task's panel), and world points seen in the pixels of
// the frame just drawn.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/camera/Camera.h"
#include "support/ServicedWorld.h"

namespace bt::test {

inline std::string str(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
  return s.str();
}

struct LevelView : ServicedWorld {
  explicit LevelView(std::string_view tempPrefix) : ServicedWorld(tempPrefix) {}

  void startLevel(int level) {
    prefs.setInt(keys::Level, level);
    ASSERT_TRUE(world->loadSceneNow("MainScene"));
    for (int i = 0; i < 60 * 20 && !(GameManager::Instance && GameManager::Instance->playerControlsLive()); ++i) {
      if (GameObject* ok = byName("InfoOK"); ok && ok->activeInHierarchy()) ui->tap(*ok);
      frames(1);
    }
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->playerControlsLive());
  }
  // A world point in screen pixels (y down); none behind the lens.
  std::optional<Vec2> onScreen(const Vec3& p) const {
    const auto view = currentCameraView(*world);
    if (!view) return std::nullopt;
    const Vec4 clip = view->viewProjection(screen.size.x / screen.size.y) * Vec4(p, 1.0f);
    if (clip.w <= 0.0f) return std::nullopt;
    const Vec2 ndc = Vec2(clip) / clip.w;
    return Vec2((ndc.x + 1.0f) * 0.5f * screen.size.x, (1.0f - ndc.y) * 0.5f * screen.size.y);
  }
};

}  // namespace bt::test
