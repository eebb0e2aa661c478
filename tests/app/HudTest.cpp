// The HUD (buttons, touch controls, map and health, free play's tally) is drawn only while the player
// plays: not in the level's first frames, not during the opening flight, not under any panel.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/LevelPlay.h"
#include "level/PrefKeys.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

namespace bt {
namespace {

const std::set<std::string> kHudCanvases{"GameButtons", "Controls", "Status", "TallyCanvas"};

// The HUD graphics the last built frame drew on screen.
std::string hudDrawn(Game& game) {
  auto* ui = game.world().service<UiSystem>();
  if (!ui) return {};
  for (const auto& item : ui->drawList()) {
    if (!item.canvas->enabled() || !kHudCanvases.count(item.canvas->gameObject().name())) continue;
    Graphic* g = item.graphic;
    if (!g->isActiveAndEnabled() || g->color.a <= 0.0f) continue;
    if (auto* t = dynamic_cast<Text*>(g); t && t->text.empty()) continue;
    auto* rt = g->gameObject().getComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->screenRect();
    // The map waits slid off the left edge until the flight is over.
    if (r.x + r.w <= 0.0f || r.y + r.h <= 0.0f) continue;
    return item.canvas->gameObject().name() + "/" + g->gameObject().name();
  }
  return {};
}

class HudFromTheFirstFrame : public ::testing::TestWithParam<int> {};

// Each frame from the scene's load on: nothing of the HUD until the task panel is answered.
TEST_P(HudFromTheFirstFrame, IsHiddenUntilTheFlightAndTheTaskPanelAreOver) {
  const test::TempDir temp("bt-hud-start");
  storeLevel(temp.path(), GetParam());
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = temp.path().string();
  o.seconds = 60.0;
  Game game(o, assets());
  long frames = 0, shownAfterControl = 0;
  game.setFrameHook([&](long) {
    // The hook runs before the frame: what it reads is what the last frame drew.
    GameManager* gm = GameManager::Instance;
    auto* ui = game.world().service<UiSystem>();
    if (!gm || !ui) return;
    const std::string drawn = frames++ > 0 ? hudDrawn(game) : std::string();
    if (!gm->controlGiven()) {
      EXPECT_EQ(drawn, "") << "drawn in frame " << frames - 1 << " before the player has control";
      if (shown(gm->InfoBox.get())) {
        if (Button* ok = firstButton(gm->InfoBox->gameObject())) ui->tap(ok->gameObject());
      }
      return;
    }
    if (!drawn.empty() && ++shownAfterControl > 30) game.world().requestQuit();
  });
  EXPECT_EQ(game.run(), 0);
  EXPECT_GT(shownAfterControl, 30) << "the HUD never came back once the player had control";
}

INSTANTIATE_TEST_SUITE_P(Levels, HudFromTheFirstFrame, ::testing::Values(0, 6, 14, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// One treatment under every in-level panel: the HUD is hidden in the frame the panel opens and back
// in the frame it closes.
TEST(HudUnderPanels, IsHiddenUnderEveryInLevelPanelAndBackWhenItCloses) {
  const test::TempDir temp("bt-hud-panels");
  storeLevel(temp.path(), 6);
  struct Panel {
    const char* name;
    GameObject* (*of)(GameManager&);
  };
  const Panel panels[] = {
      {"pause", [](GameManager& gm) { return gm.PauseBox.get() ? &gm.PauseBox->gameObject() : nullptr; }},
      {"settings", [](GameManager& gm) { return gm.SettingBox.get() ? &gm.SettingBox->gameObject() : nullptr; }},
      {"success", [](GameManager& gm) { return gm.SuccessBox.get() ? &gm.SuccessBox->gameObject() : nullptr; }},
      {"failure", [](GameManager& gm) { return gm.FailedBox.get() ? &gm.FailedBox->gameObject() : nullptr; }},
      {"mode", [](GameManager& gm) { return gm.ModeBox.get() ? &gm.ModeBox->gameObject() : nullptr; }},
      {"skip", [](GameManager& gm) { return gm.SkipBox.get() ? &gm.SkipBox->gameObject() : nullptr; }},
      {"video not available",
       [](GameManager& gm) { return gm.VideoNotAvailPopup.get() ? &gm.VideoNotAvailPopup->gameObject() : nullptr; }},
      {"rating", [](GameManager& gm) { return gm.RateBox.get(); }},
      {"how to play",
       [](GameManager& gm) { return gm.TutorialPanel.get(); }},
  };
  std::size_t next = 0;
  int phase = 0;  // 0: check shown, open; 1: check hidden, close
  playWithControl(temp.path(), [&](Game& game, GameManager& gm) {
    if (next == std::size_t(std::size(panels))) return true;
    const Panel& p = panels[next];
    SCOPED_TRACE(p.name);
    GameObject* o = p.of(gm);
    if (!o) {
      ADD_FAILURE() << "no such panel";
      ++next;
      return false;
    }
    if (phase == 0) {
      EXPECT_NE(hudDrawn(game), "") << "the HUD is missing before the panel opens";
      o->setActive(true);
      phase = 1;
    } else {
      EXPECT_EQ(hudDrawn(game), "") << "drawn under the panel";
      o->setActive(false);
      phase = 0;
      ++next;
    }
    return false;
  });
  EXPECT_EQ(next, std::size(panels));
}

}  // namespace
}  // namespace bt
