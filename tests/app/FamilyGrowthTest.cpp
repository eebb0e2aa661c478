// The kids as each story level shows them: the model, size and speed of
// their stage, and in the kid's own levels the player steering the first kid,
// nearly grown, under its name. Headless runs of the real game scene.
#include <gtest/gtest.h>

#include <cmath>

#include "app/LevelPlay.h"
#include "creatures/PlayerFollow.h"
#include "level/Family.h"
#include "platform/world/Model.h"
#include "player/FamilyMember.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerHealthBehaviour.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// The scene's kid at birth: twice the model's size, running at 6 m/s.
constexpr float kBornScale = 2.0f;
constexpr float kBornSpeed = 6.0f;

TEST(FamilyGrowth, EachLevelShowsTheKidsAtTheirStage) {
  struct Case {
    int level;
    int kids;
    family::Stage stage;
  };
  const Case cases[] = {{6, 2, family::Stage::Born},
                        {7, 2, family::Stage::Born},
                        {8, 1, family::Stage::Young},
                        {10, 2, family::Stage::NearlyGrown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const test::TempDir dir("bt-family-growth");
    storeLevel(dir.path(), c.level);
    const family::StageLook look = family::lookOf(c.stage);
    playWithControl(dir.path(), [&](Game& game, GameManager&) {
      int kids = 0;
      for (FamilyMember* m : game.world().findObjectsOfType<FamilyMember>()) {
        if (m->member() != family::Member::Kid0 && m->member() != family::Member::Kid1) continue;
        ++kids;
        EXPECT_EQ(m->stage(), c.stage);
        const auto* model = m->gameObject().getComponent<Model>();
        EXPECT_EQ(model ? model->model : "", look.model);
        EXPECT_NEAR(m->transform().localScale().y, kBornScale * look.scale, 1e-3f);
        if (const auto* follow = m->gameObject().getComponent<PlayerFollow>()) {
          EXPECT_EQ(follow->MoveSpeed, int(std::lround(kBornSpeed * look.speed)));
        }
      }
      EXPECT_EQ(kids, c.kids);
      return true;
    });
  }
}

// In levels 11 to 13 the player is the first kid, nearly grown, and its death
// is told by its name.
TEST(FamilyGrowth, TheKidsLevelsArePlayedAsTheFirstKidNearlyGrown) {
  for (int level : {10, 11, 12, 13, 14}) {
    SCOPED_TRACE(level);
    const test::TempDir dir("bt-family-kid");
    storeLevel(dir.path(), level);
    SqlitePrefStore::open(dir.path())->setText("family_name_kid0", "Bramble");
    const bool kidLevel = level >= 11 && level <= 13;
    playWithControl(dir.path(), [&](Game&, GameManager& gm) {
      Transform* player = gm.Player.get();
      if (!player) {
        ADD_FAILURE() << "no player";
        return true;
      }
      const auto* steered = player->gameObject().getComponent<PlayerAnimationC>()->mainModel.get();
      const auto* model = steered ? steered->getComponent<Model>() : nullptr;
      EXPECT_EQ(model ? model->model : "", kidLevel ? family::lookOf(family::Stage::NearlyGrown).model : "rabbit");
      const auto* me = player->gameObject().getComponent<FamilyMember>();
      EXPECT_EQ(me->shownName(), kidLevel ? "Bramble" : "Rowan");
      EXPECT_EQ(player->gameObject().getComponent<PlayerHealthBehaviour>()->deathMessage(),
                kidLevel ? "Bramble was killed" : "Your rabbit was killed");
      return true;
    });
  }
}

}  // namespace
}  // namespace bt
