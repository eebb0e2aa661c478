#pragma once
// The stored level played headless as a test script: the task panel's OK is
// pressed, and the script runs every frame once the player has control.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/Game.h"
#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiSystem.h"

namespace bt {

inline std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

// A data folder whose store starts the game at `level` (15: free roam, opened).
inline void storeLevel(const std::filesystem::path& dir, int level) {
  auto store = SqlitePrefStore::open(dir);
  store->setInt("Level", level);
  if (level == 15) {
    store->setInt("mode", 1);
    store->setInt("modelock", 1);
  }
}

// The first pressable button on a panel (its confirm button comes first).
inline Button* firstButton(GameObject& panel) {
  for (Button* b : panel.getComponentsInChildren<Button>()) {
    if (b->isInteractable()) return b;
  }
  return nullptr;
}

inline bool shown(const Image* box) { return box && box->gameObject().activeInHierarchy(); }

// For a frame hook: answers the level's task panel, and gives the level once the player has control.
inline GameManager* inPlay(Game& game) {
  GameManager* gm = GameManager::Instance;
  auto* ui = game.world().service<UiSystem>();
  if (!gm || !ui) return nullptr;
  if (shown(gm->InfoBox.get())) {
    if (Button* ok = firstButton(gm->InfoBox->gameObject())) ui->tap(ok->gameObject());
    return nullptr;
  }
  return gm->controlGiven() ? gm : nullptr;
}

// `step` answers true when the script is done; the run must get there within `seconds`.
inline void playWithControl(const std::filesystem::path& dir, const std::function<bool(Game&, GameManager&)>& step,
                            double seconds = 120.0) {
  Options o;
  o.headless = true;
  o.scene = "MainScene";
  o.dataDir = dir.string();
  o.seconds = seconds;
  Game game(o, assets());
  bool done = false;
  game.setFrameHook([&](long) {
    if (done) return;
    GameManager* gm = inPlay(game);
    if (!gm) return;
    if (step(game, *gm)) {
      done = true;
      game.world().requestQuit();
    }
  });
  EXPECT_EQ(game.run(), 0);
  EXPECT_TRUE(done) << "the script did not finish";
}

}  // namespace bt
