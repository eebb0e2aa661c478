// Followers keep out of the view of the player: the test bot plays a level
// with a follower (14: the mate; 7: the mate and two kids) and every frame of
// play the followers are judged in screen space, through the matrix the frame
// was drawn with. A follower nearer the lens whose drawn box lies over the
// rabbit's hides it; that may last a moment (the camera swings round), never
// longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/Game.h"
#include "creatures/PlayerFollow.h"
#include "level/GameManager.h"
#include "app/LevelPlay.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

namespace bt {
namespace {

struct Drawn {
  Rect box;
  float depth;  // of the box's middle, from the lens
};

// The screen box round an upright body `height` tall and `radius` wide standing at `foot`; none when any of it
// is behind the lens.
std::optional<Drawn> drawnBox(const CameraView& view, Vec2 screen, const Vec3& foot, float height, float radius) {
  const Mat4 m = view.viewProjection(screen.x / screen.y);
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  float depth = 0.0f;
  for (float up : {0.0f, height}) {
    for (float dx : {-radius, radius}) {
      for (float dz : {-radius, radius}) {
        const Vec4 clip = m * Vec4(foot + Vec3(dx, up, dz), 1.0f);
        if (clip.w <= 0.05f) return std::nullopt;
        const Vec2 ndc = Vec2(clip) / clip.w;
        const Vec2 p((ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        depth += clip.w / 8.0f;
      }
    }
  }
  return Drawn{{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, depth};
}

float overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

struct Watch {
  int level;
  std::size_t followers;  // walking after the player at once
};

class FollowerSight : public ::testing::TestWithParam<Watch> {};

TEST_P(FollowerSight, NoFollowerHidesTheRabbitForMoreThanAMoment) {
  const Watch w = GetParam();
  const test::TempDir temp("bt-follower-sight");
  SqlitePrefStore::open(temp.path())->setInt("Level", w.level);
  Options o;
  o.headless = true;
  o.autoplay = true;
  o.scene = "MainScene";
  o.dataDir = temp.path().string();
  o.seconds = 55.0;  // the opening flight and the task, then some forty seconds of walking with the family
  Game game(o, assets());
  // Frames: three quarters of a second, as long as a follower takes to step aside when the camera swings round
  // onto it; one walking in the line stays there for many seconds.
  constexpr int kMoment = 45;
  std::map<const PlayerFollow*, int> hiding;  // frames in a row each has hidden the rabbit
  int longest = 0, judged = 0;
  std::size_t mostSeen = 0;
  game.setFrameHook([&](long) {
    World& world = game.world();
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->playerControlsLive() || !gm->Player) return;
    const auto view = currentCameraView(world);
    const auto* screen = world.service<ScreenInfo>();
    if (!view || !screen) return;
    const auto rabbit = drawnBox(*view, screen->size, gm->Player->position(), 1.0f, 0.3f);
    if (!rabbit) return;
    ++judged;
    std::size_t seen = 0;
    for (PlayerFollow* f : world.findObjectsOfType<PlayerFollow>()) {
      if (!f->isActiveAndEnabled()) continue;
      ++seen;
      const auto body = drawnBox(*view, screen->size, f->transform().position(), 0.9f, 0.35f);
      // Nearer the lens and drawn over the rabbit or the view's lower middle under it, down to the bottom edge.
      const Rect& r = rabbit->box;
      const Rect below{r.x, r.y, r.w, screen->size.y - r.y};
      const bool hides = body && body->depth < rabbit->depth && overlap(body->box, below) > 0.0f;
      int& run = hiding[f];
      run = hides ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    mostSeen = std::max(mostSeen, seen);
  });
  game.run();  // the bot is stopped before the level is decided
  EXPECT_GT(judged, 60 * 20) << "the bot played too little";
  EXPECT_EQ(mostSeen, w.followers);
  EXPECT_LE(longest, kMoment) << "a follower hid the rabbit for " << longest << " frames in a row";
}

INSTANTIATE_TEST_SUITE_P(Levels, FollowerSight, ::testing::Values(Watch{14, 1}, Watch{7, 3}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

}  // namespace
}  // namespace bt
