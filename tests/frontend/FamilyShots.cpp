// Pictures of the family's screens with the real renderer (run it with
// SDL_VIDEODRIVER=offscreen): the family page at two sizes, the naming card
// after the kids' level, and a name over a family member's health bar.
//   bt_family_shots OUT_DIR     writes OUT_DIR/*.png
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Game.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerHealthBehaviour.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

GameObject* named(World& world, const std::string& name) {
  for (GameObject* o : world.objects()) {
    if (o->name() == name && o->activeInHierarchy()) return o;
  }
  return nullptr;
}

// A family well on its way: names (one with letters past ASCII) and deeds.
void storeFamily(PrefStore& prefs, int level) {
  prefs.setInts({{keys::Level, level}, {keys::SavedLevel, 10}, {keys::FamilyLevelsKeys[0], 10},
                 {keys::FamilyBitesKeys[0], 37}, {keys::FamilyLevelsKeys[1], 5}, {keys::FamilyBitesKeys[1], 21},
                 {keys::FamilyLevelsKeys[2], 4}, {keys::FamilyBitesKeys[2], 9}, {keys::FamilyLevelsKeys[3], 3},
                 {keys::FamilyBitesKeys[3], 6}});
  prefs.setText(keys::FamilyNameKeys[1], "Zoë");
  prefs.setText(keys::FamilyNameKeys[2], "Bramble");
}

// One run of `scene` at w x h: `step` is called each frame with the frame count
// and answers true when the picture is to be taken.
bool shoot(const char* scene, int level, int w, int h, const std::filesystem::path& file,
           const std::function<bool(Game&, long)>& step) {
  const TempDir data("bt-family-shots");
  storeFamily(*SqlitePrefStore::open(data.path()), level);
  Options o;
  o.scene = scene;
  o.dataDir = data.path().string();
  o.windowWidth = w;
  o.windowHeight = h;
  o.seconds = 90.0;
  o.renderScale = 1.0f;
  Game game(o, assets());
  bool taken = false;
  game.setFrameHook([&](long frame) {
    if (taken || !step(game, frame)) return;
    taken = game.renderer() && game.renderer()->screenshot(file.string());
    game.world().requestQuit();
  });
  (void)game.run();
  std::printf("%s %s\n", file.string().c_str(), taken ? "written" : "NOT TAKEN");
  return taken;
}

// In the game scene: the task panel confirmed, then `then` from the moment the player has control.
std::function<bool(Game&, long)> inPlay(std::function<bool(Game&, GameManager&, long)> then) {
  auto since = std::make_shared<long>(-1);
  return [then, since](Game& game, long frame) {
    GameManager* gm = GameManager::Instance;
    auto* ui = game.world().service<UiSystem>();
    if (!gm || !ui) return false;
    if (gm->InfoBox.get() && gm->InfoBox->gameObject().activeInHierarchy()) {
      if (GameObject* ok = named(game.world(), "InfoOK")) ui->tap(*ok);
      return false;
    }
    if (!gm->controlGiven()) return false;
    if (*since < 0) *since = frame;
    return then(game, *gm, frame - *since);
  };
}

}  // namespace
}  // namespace bt::test

int main(int argc, char** argv) {
  using namespace bt;
  using namespace bt::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  bool ok = true;
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{640, 360}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    auto opened = std::make_shared<int>(0);
    ok = shoot("MainMenu", 10, w, h, out / ("family-page-" + size + ".png"),
               [opened](Game& game, long frame) {
                 auto* ui = game.world().service<UiSystem>();
                 if (frame < 60 || !ui) return false;
                 if (GameObject* later = named(game.world(), "RewardsLater")) {
                   ui->tap(*later);
                   return false;
                 }
                 if (*opened == 0) {
                   if (GameObject* b = named(game.world(), "FamilyButton")) ui->tap(*b);
                   *opened = int(frame);
                   return false;
                 }
                 return frame > *opened + 20;
               }) && ok;
  }
  auto asked = std::make_shared<long>(-1);
  ok = shoot("MainScene", 6, 1280, 720, out / "naming-card-1280x720.png",
             inPlay([asked](Game&, GameManager& gm, long frames) {
               if (frames < 10) return false;
               if (*asked < 0) {
                 gm.ShowSuccessBox();
                 *asked = frames;
               }
               return frames > *asked + 20;
             })) && ok;
  ok = shoot("MainScene", 6, 640, 360, out / "naming-card-640x360.png",
             inPlay([asked](Game&, GameManager& gm, long frames) {
               if (frames == 10) gm.ShowSuccessBox();
               return frames > 30;
             })) && ok;
  // The mate and the kids in level 10, one bitten once so its bar shows under its name.
  ok = shoot("MainScene", 10, 1280, 720, out / "names-in-level-1280x720.png",
             inPlay([](Game& game, GameManager&, long frames) {
               if (frames == 30) {
                 for (auto* h : game.world().findObjectsOfType<PlayerHealthBehaviour>()) {
                   if (h->gameObject().name() == "Mate") h->TakeDamage(30);
                 }
               }
               return frames > 45;
             })) && ok;
  return ok ? 0 : 1;
}
