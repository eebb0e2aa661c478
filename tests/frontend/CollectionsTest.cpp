// The menu's awards and journal panels, from the menu scene itself: the pages,
// what a card shows, and the way back.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "FrontendFixture.h"
#include "frontend/AwardsPage.h"
#include "frontend/JournalPage.h"
#include "level/Awards.h"
#include "level/Journal.h"

namespace bt::test {
namespace {

// The menu scene without its jungle, rabbit and camera (the renderer's kinds, not this test's).
std::string menuScene() {
  std::ifstream in(std::filesystem::path(BT_TEST_ASSET_DIR) / "scenes" / "MainMenu.json");
  const auto full = nlohmann::json::parse(in);
  const std::set<std::string> keep = {"MainCanvas", "DialogCanvas", "BackgroundMusic", "RewardCanvas", "DailyReward",
                                      "LoadingAfterMenu", "MenuController", "AwardToast"};
  nlohmann::json scene = {{"objects", nlohmann::json::array()}};
  for (const auto& o : full["objects"]) {
    if (keep.contains(o.value("name", ""))) scene["objects"].push_back(o);
  }
  return scene.dump();
}

struct Collections : FrontWorld {
  void open() {
    load(menuScene());
    frames(2);
    object("MainCanvas").setActive(true);  // as the menu shows it once the consent and the reward are answered
  }
  std::string textOf(const std::string& name) { return object(name.c_str()).getComponent<Text>()->text; }
  bool interactable(const char* name) { return object(name).getComponent<Button>()->interactable; }
  void tap(const char* name) { ASSERT_TRUE(ui->tap(object(name))); }
};

TEST_F(Collections, TheAwardsTurnPageByPageWithTheirProgress) {
  prefs.setInts({{"count_killed_scorpion", 12}, {keys::BitesLanded, 3}, {"award_first_bite", 1}});
  open();
  tap("AwardsButton");
  ASSERT_TRUE(shown("AwardsPanel"));
  const int pages = (int(awards::all().size()) + 7) / 8;
  EXPECT_EQ(textOf("AwardsPageNumber"), "1 / " + std::to_string(pages));
  // The first bite was stored as earned; the menu's toast has just earned the first scorpion.
  EXPECT_EQ(textOf("AwardsSummary"), "2 of " + std::to_string(awards::all().size()) + " earned");
  EXPECT_EQ(textOf("AwardCard0Title"), "First bite");
  EXPECT_EQ(object("AwardCard0Icon").getComponent<Image>()->sprite.name, "trophy");
  EXPECT_EQ(object("AwardCard1Icon").getComponent<Image>()->sprite.name, "trophy_locked");
  EXPECT_EQ(textOf("AwardCard3Progress"), "12 / 25");
  EXPECT_FALSE(interactable("AwardsPrev"));
  for (int i = 0; i < pages + 2; ++i) tap("AwardsNext");  // past the end stays on the last page
  EXPECT_EQ(textOf("AwardsPageNumber"), std::to_string(pages) + " / " + std::to_string(pages));
  EXPECT_FALSE(interactable("AwardsNext"));
  const int onLast = int(awards::all().size()) - (pages - 1) * 8;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(object(("AwardCard" + std::to_string(i)).c_str()).activeSelf(), i < onLast) << i;
  }
  tap("AwardsPrev");
  EXPECT_EQ(textOf("AwardsPageNumber"), std::to_string(pages - 1) + " / " + std::to_string(pages));
  tap("AwardsClose");
  EXPECT_FALSE(shown("AwardsPanel"));
}

// The given rabbit's award, earned by an older store, stays on the list: the last card of the last page.
TEST_F(Collections, AnAwardNoLongerEarnedIsStillListedWhereItWasEarned) {
  prefs.setInts({{"duck1", 1}, {"award_skin_duck1", 1}});
  open();
  tap("AwardsButton");
  const int listed = int(awards::all().size()) + 1;
  EXPECT_EQ(textOf("AwardsSummary"), "1 of " + std::to_string(listed) + " earned");
  const int pages = (listed + 7) / 8;
  for (int i = 1; i < pages; ++i) tap("AwardsNext");
  const int last = (listed - 1) % 8;
  EXPECT_EQ(textOf("AwardCard" + std::to_string(last) + "Title"), "Sandy rabbit");
  EXPECT_EQ(object(("AwardCard" + std::to_string(last) + "Icon").c_str()).getComponent<Image>()->sprite.name, "trophy");
}

TEST_F(Collections, TheJournalShowsWhatWasFoundAndAQuestionMarkForTheRest) {
  prefs.setInts({{"journal_rabbit", 1}, {"journal_kid", 1}});
  open();
  tap("JournalButton");
  ASSERT_TRUE(shown("JournalPanel"));
  EXPECT_EQ(textOf("JournalSummary"), "2 of " + std::to_string(journal::entries().size()) + " entries, 0 of 30 finds");
  EXPECT_EQ(textOf("JournalCard0Title"), "Rabbit");
  EXPECT_TRUE(shown("JournalCard0Icon"));
  EXPECT_FALSE(shown("JournalCard0Unknown"));
  EXPECT_EQ(object("JournalCard0Icon").getComponent<Image>()->sprite.name, "journal/rabbit");
  EXPECT_EQ(textOf("JournalCard1Title"), "???") << "the mate, not met yet";
  EXPECT_FALSE(shown("JournalCard1Icon"));
  EXPECT_TRUE(shown("JournalCard1Unknown"));
  EXPECT_EQ(textOf("JournalCard2Title"), "Kids");
  // Escape closes the journal, as its Close does, and not the menu behind it.
  input->script().pressKey(Key::Escape);
  frames(1);
  input->script().releaseKey(Key::Escape);
  frames(1);
  EXPECT_FALSE(shown("JournalPanel"));
  EXPECT_FALSE(shown("ExitCanvas"));
}

// The burrow clearing is the first card of the second page, the first kinds of
// find the last cards of the fourth.
TEST_F(Collections, TheJournalCountsFreeRoamsFindsByRegionAndByKind) {
  prefs.setInts({{"journal_clearing", 1}, {"journal_home", 1}, {"journal_glade", 1},
                 {"found_clearing_carrot", 1}, {"found_clearing_egg", 1}, {"found_pond_carrot", 1}});
  open();
  tap("JournalButton");
  ASSERT_TRUE(shown("JournalPanel"));
  EXPECT_EQ(textOf("JournalSummary"), "5 of " + std::to_string(journal::entries().size()) + " entries, 3 of 30 finds")
      << "the three places and two kinds of find";
  tap("JournalNext");
  EXPECT_EQ(textOf("JournalCard0Title"), "Burrow clearing");
  EXPECT_EQ(textOf("JournalCard0Progress"), "Finds: 2 / 5");
  EXPECT_EQ(textOf("JournalCard1Title"), "The burrow");
  EXPECT_EQ(textOf("JournalCard1Progress"), "") << "nothing is hidden at home";
  EXPECT_EQ(textOf("JournalCard3Title"), "???") << "the meadow, not entered yet";
  EXPECT_EQ(textOf("JournalCard3Progress"), "") << "a locked region tells nothing";
  tap("JournalNext");
  tap("JournalNext");
  EXPECT_EQ(textOf("JournalCard2Title"), "Golden carrot");
  EXPECT_EQ(textOf("JournalCard2Progress"), "Found: 2 / 6");
  EXPECT_EQ(object("JournalCard2Icon").getComponent<Image>()->sprite.name, "journal/golden_carrot");
  EXPECT_EQ(textOf("JournalCard3Title"), "Lost egg");
  EXPECT_EQ(textOf("JournalCard4Title"), "???") << "no mushroom found yet";
  EXPECT_TRUE(shown("JournalCard4Unknown"));
}

}  // namespace
}  // namespace bt::test
