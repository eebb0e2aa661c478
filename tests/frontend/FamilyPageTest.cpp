// The family page of the real menu scene: who is on it by progress, what it
// says of each, and a name changed there by taps on the naming card.
#include <gtest/gtest.h>

#include "frontend/FamilyPage.h"
#include "level/Family.h"
#include "level/NamingCard.h"
#include "level/PrefKeys.h"
#include "platform/input/InputKit.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiSystem.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

// Runs the real menu scene with its services, and finds objects by name. The helpers tap as a
// player would, so an object has to be active and reachable for a test to go on.
struct FamilyPageWorld : ::testing::Test, ServicedWorld {
  FamilyPageWorld() : ServicedWorld("bt-family-page") {}

  void openMenu() {
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    frames(60);
    // The daily reward may be up over the menu, and it has to be put away before the family button
    // is tapped.
    if (GameObject* later = byName("RewardsLater"); later && later->activeInHierarchy()) ui->tap(*later);
    frames(5);
  }
  void tap(const std::string& name) {
    GameObject* o = byName(name);
    ASSERT_TRUE(o && o->activeInHierarchy()) << name;
    ASSERT_TRUE(ui->tap(*o)) << name;
    // The frames give the screen time to answer the tap before the caller looks at it.
    frames(2);
  }
  bool shownNamed(const std::string& name) {
    GameObject* o = byName(name);
    // A name that no object has counts as not shown.
    return o && o->activeInHierarchy();
  }
  std::string textOf(const std::string& name) {
    GameObject* o = byName(name);
    const Text* t = o ? o->getComponent<Text>() : nullptr;
    // The marker tells a missing label from an empty one.
    return t ? t->text : "<none>";
  }
};

TEST_F(FamilyPageWorld, ShowsTheMembersTheStoryHasBroughtSoFar) {
  struct Case {
    int savedLevel;
    bool mate, kids;
    const char* kidStage;
    const char* kidPortrait;
  };
  // The saved level alone decides who is on the page: level 4 has the mate but no kids, and level
  // 7 has both, with the kids just born.
  const Case cases[] = {
      {0, false, false, "", ""},
      {4, true, false, "", ""},
      {7, true, true, "Just born", "portrait_kid_born"},
      {9, true, true, "Young", "portrait_kid_young"},
      {15, true, true, "Nearly grown", "portrait_kid_grown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedLevel);
    prefs.deleteAll();
    prefs.setInt(keys::SavedLevel, c.savedLevel);
    // Index 1 is the mate. The deeds are stored in every case, so the level 0 case also shows that
    // deeds alone do not bring the mate's cell up.
    prefs.setInt(keys::FamilyLevelsKeys[1], 3);
    prefs.setInt(keys::FamilyBitesKeys[1], 11);
    openMenu();
    tap("FamilyButton");
    ASSERT_TRUE(shownNamed("FamilyPage"));
    EXPECT_TRUE(shownNamed("FamilyCell0"));
    EXPECT_EQ(textOf("FamilyNameText0"), "Rowan");
    EXPECT_EQ(textOf("FamilyStage0"), "Grown up");
    EXPECT_EQ(shownNamed("FamilyCell1"), c.mate);
    EXPECT_EQ(shownNamed("FamilyCell2"), c.kids);
    EXPECT_EQ(shownNamed("FamilyCell3"), c.kids);
    if (c.mate) {
      EXPECT_EQ(textOf("FamilyDeeds1"), "Wins together: 3\nEnemies bitten: 11");
    }
    if (c.kids) {
      EXPECT_EQ(textOf("FamilyNameText2"), "Pip");
      // The stage is read from one kid and the portrait from the other, as both kids grow
      // together.
      EXPECT_EQ(textOf("FamilyStage3"), c.kidStage);
      EXPECT_EQ(byName("Portrait2")->getComponent<Image>()->sprite.name, c.kidPortrait);
    }
    tap("FamilyBack");
    EXPECT_FALSE(shownNamed("FamilyPage"));
  }
}

TEST_F(FamilyPageWorld, ANameIsChangedFromThePage) {
  prefs.setInt(keys::SavedLevel, 8);
  openMenu();
  tap("FamilyButton");
  tap("FamilyName3");  // the second kid
  NamingCard* card = world->findObjectOfType<NamingCard>();
  ASSERT_TRUE(card && card->isOpen());
  // The card asks for the tapped member alone; Kid1 is the one in cell 3.
  EXPECT_EQ(card->members(), std::vector<family::Member>{family::Member::Kid1});
  EXPECT_EQ(textOf("MenuNamingBoxTitle"), "Name your kid");
  // Four deletes empty the old name, so that the typed letters make up the whole new one. The keys
  // F, E and N give "Fen", with only the first letter a capital.
  for (int i = 0; i < 4; ++i) tap("KeyDelete");
  for (const char* key : {"KeyF", "KeyE", "KeyN"}) tap(key);
  // Back does nothing while the card is up over the page.
  byName("FamilyPage")->getComponent<FamilyPage>()->Close();
  EXPECT_TRUE(shownNamed("FamilyPage"));
  tap("NamingOK");
  EXPECT_FALSE(card->isOpen());
  EXPECT_EQ(textOf("FamilyNameText3"), "Fen");
  // The new name must reach the store as well as the page's label.
  EXPECT_EQ(prefs.getText(keys::FamilyNameKeys[3]), "Fen");
}

// The back key steps out of one thing at a time: the naming card (keeping
// the old name), then the page, and only then asks about leaving.
TEST_F(FamilyPageWorld, BackLeavesTheCardThenThePage) {
  prefs.setInt(keys::SavedLevel, 5);
  openMenu();
  tap("FamilyButton");
  tap("FamilyName1");
  // Changes the name on the card, so that leaving it has something to throw away.
  tap("KeyDelete");
  // The key is released again after each press, so each call is a new press and steps back once.
  auto back = [&] {
    world->service<InputKit>()->script().pressKey(Key::Escape);
    frames(2);
    world->service<InputKit>()->script().releaseKey(Key::Escape);
    frames(2);
  };
  back();
  EXPECT_FALSE(shownNamed("MenuNamingBox"));
  EXPECT_TRUE(shownNamed("FamilyPage"));
  EXPECT_EQ(textOf("FamilyNameText1"), "Clover");
  // Nothing was stored, so the fallback comes back; "Clover" is the name the page shows without a
  // stored one.
  EXPECT_EQ(prefs.getText(keys::FamilyNameKeys[1], "none"), "none");
  back();
  EXPECT_FALSE(shownNamed("FamilyPage"));
  EXPECT_FALSE(shownNamed("ExitCanvas"));
  back();
  EXPECT_TRUE(shownNamed("ExitCanvas"));
}

}  // namespace
}  // namespace bt::test
