/*
 * Builds small level-selection scenes as JSON text and checks how saved progress decides what the
 * player sees and may open. Tests write preferences first or right after loading, then step a
 * frame so the components can act on them, then call their methods or press a key. Results are
 * read from three places: sprite names on the buttons, values in the memory preference store, and
 * the name of the scene the world switched to. A scene change shows up only after another frame,
 * so a step comes before each such check.
 */
#include "frontend/LevelSelection.h"

#include "FrontendFixture.h"
#include "platform/ui/Graphics.h"

namespace bt::test {
namespace {

// Fifteen buttons L0 to L14 get matching icons icon0 to icon14, so a button's index can be read
// straight from its sprite name. LevelPanel starts inactive and the Free button starts
// non-interactable, so a test that finds them on knows the components changed them. The one Lock
// object serves as the lock image of modeselection, while CLManager's lockImage is a sprite that
// happens to use the same word.
std::string levelScene() {
  std::string buttons, icons;
  for (int i = 0; i < 15; ++i) {
    // The comma goes before every element but the first, which keeps the joined text a valid JSON
    // array.
    buttons += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) + R"(", "components": [ {"type": "Image"} ]})";
    icons += std::string(i ? "," : "") + "\"icon" + std::to_string(i) + "\"";
  }
  return R"({"objects": [
    {"id": "grid", "name": "Grid", "children": [)" + buttons + R"(]},
    {"id": "modePanel", "name": "ModePanel"},
    {"id": "levelPanel", "name": "LevelPanel", "active": false},
    {"id": "free", "name": "Free", "components": [ {"type": "Image"}, {"type": "Button", "fields": {"interactable": false}} ],
     "children": [ {"id": "lock", "name": "Lock", "components": [ {"type": "Image"} ]} ]},
    {"name": "Selection", "components": [
      {"type": "modeselection", "fields": {"Freemode": "free", "lockimage": "lock", "levelselection": "levelPanel",
                                           "modeslection": "modePanel"}},
      {"type": "CLManager", "fields": {"levelIcons": [)" + icons + R"(], "lockImage": "lock", "levelCanvas": "grid"}} ]}
  ]})";
}

// Tests must call open() before levels() or spriteOf(), since both look up objects in the loaded
// scene. The frame inside open() lets the components start, so preferences they read at start have
// to be written before it.
struct LevelSelector : FrontWorld {
  void open() {
    load(levelScene());
    frames(1);
  }
  CLManager& levels() { return the<CLManager>(); }
  std::string spriteOf(int i) {
    return object(("L" + std::to_string(i)).c_str()).getComponent<Image>()->sprite.name;
  }
};

// SavedLevel is the highest open index, so a value of 3 gives icons on L0 to L3 and the lock
// sprite from L4 on. The value 15 lies one past the last button and must simply open all fifteen.
// Only the case with no stored key resets Tutorial; the 7 written beforehand is a marker that
// shows whether the start touched it.
TEST_F(LevelSelector, OpenLevelsShowTheirIconAndTheRestTheLock) {
  struct Case { int saved; bool stored; bool tutorialWritten; };
  for (const Case c : {Case{0, false, true}, Case{3, true, false}, Case{14, true, false}, Case{15, true, false}}) {
    SCOPED_TRACE(c.saved);
    prefs.deleteAll();
    if (c.stored) prefs.setInt(keys::SavedLevel, c.saved);
    prefs.setInt(keys::Tutorial, 7);
    open();
    EXPECT_EQ(levels().levelID, c.saved);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(spriteOf(i), i <= c.saved ? "icon" + std::to_string(i) : "lock") << i;
    EXPECT_EQ(prefs.getInt(keys::Tutorial), c.tutorialWritten ? 0 : 7);
  }
}

// Each stars_N value is a set of bits, one per star: 7 is binary 111 and lights all three, 5 is
// 101 and leaves the middle one off, 0 lights none. The Badge image sits beside the Stars group
// under the same button, so it catches a search that takes any child image for a star.
TEST_F(LevelSelector, EachButtonsStarsShowWhatItsLevelHasEarned) {
  // Three buttons with their stars under them, as the selection scene lays them out.
  std::string buttons;
  for (int i = 0; i < 3; ++i) {
    std::string stars;
    for (int k = 0; k < 3; ++k) {
      stars += std::string(k ? "," : "") + R"({"name": "Level)" + std::to_string(i + 1) + "Star" + std::to_string(k) +
               R"(", "components": [ {"type": "Image"} ]})";
    }
    buttons += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) +
               R"(", "components": [ {"type": "Image"} ], "children": [ {"name": "Badge", "components": [ {"type": "Image"} ]},
               {"name": "Stars", "children": [)" + stars + "]}]}";
  }
  load(R"({"objects": [ {"id": "grid", "name": "Grid", "children": [)" + buttons + R"(]},
    {"name": "Selection", "components": [ {"type": "CLManager", "fields": {"levelIcons": ["i0", "i1", "i2"],
      "lockImage": "lock", "levelCanvas": "grid", "starOn": "on", "starOff": "off"}} ]} ]})");
  // These are written after the load but before the first frame, so the sprites can only be right
  // if the grid reads the store once the world steps.
  prefs.setInts({{keys::SavedLevel, 2}, {"stars_0", 7}, {"stars_1", 5}, {"stars_2", 0}});
  frames(1);
  const char* want[3][3] = {{"on", "on", "on"}, {"on", "off", "on"}, {"off", "off", "off"}};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      const std::string name = "Level" + std::to_string(i + 1) + "Star" + std::to_string(k);
      EXPECT_EQ(object(name.c_str()).getComponent<Image>()->sprite.name, want[i][k]) << name;
    }
    EXPECT_EQ(object(("Badge")).getComponent<Image>()->sprite.name, "") << "the badge is no star";
  }
}

// A level opens when its index is between 0 and the saved progress, both included: with 3 saved, 3
// opens, 4 is refused, and so is -1.
TEST_F(LevelSelector, ChoosingALevelIsRefusedAboveTheSavedProgress) {
  struct Case { int saved; int chosen; bool opens; };
  const Case cases[] = {{0, 0, true}, {0, 1, false}, {3, 3, true}, {3, 4, false}, {3, 0, true}, {14, 14, true},
                        {3, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.saved) + " -> " + std::to_string(c.chosen));
    prefs.deleteAll();
    prefs.setInt(keys::SavedLevel, c.saved);
    // 99 is a marker no case chooses, so a refused choice can be told from one that wrote the key.
    prefs.setInt(keys::Level, 99);
    open();
    // Cleared per case, since a lock message left from an earlier refusal would spoil the count
    // for one that opens.
    logs.clear();
    levels().LevelSelect(c.chosen);
    frames(1);
    if (c.opens) {
      EXPECT_EQ(prefs.getInt(keys::Level), c.chosen);
      EXPECT_EQ(sceneNow(), "Loading");
      EXPECT_FALSE(logs.count("Level is Locked") > 0);
    } else {
      EXPECT_EQ(prefs.getInt(keys::Level), 99);
      EXPECT_NE(sceneNow(), "Loading");
      EXPECT_TRUE(logs.count("Level is Locked") > 0);
    }
  }
}

TEST_F(LevelSelector, ResetWipesEveryKeyAndReloadsTheSelection) {
  prefs.setInt(keys::SavedLevel, 5);
  prefs.setInt(keys::TotalMoney, 300);
  open();
  levels().reset();
  // The store is empty at once, before any frame runs; the scene switch needs the step that
  // follows.
  EXPECT_EQ(prefs.size(), 0u);
  frames(1);
  EXPECT_EQ(sceneNow(), "LevelSelector");
}

TEST_F(LevelSelector, BackKeyReturnsToTheMenu) {
  open();
  input->script().pressKey(Key::Escape);
  frames(2);
  EXPECT_EQ(sceneNow(), "MainMenu");
}

// The value 2 shows that the lock must equal 1 and that being non-zero is not enough.
TEST_F(LevelSelector, FreeModeOpensOnlyWithTheModeLock) {
  for (const int lock : {0, 2, 1}) {
    SCOPED_TRACE(lock);
    prefs.setInt(keys::ModeLock, lock);
    open();
    EXPECT_EQ(shown("Lock"), lock != 1);
    EXPECT_EQ(object("Free").getComponent<Button>()->interactable, lock == 1);
  }
}

TEST_F(LevelSelector, FreeModeStoresTheModeAndGoesToTheLoadingScreen) {
  prefs.setInt(keys::ModeLock, 1);
  open();
  the<modeselection>().freemode();
  EXPECT_EQ(prefs.getInt(keys::Mode), 1);
  frames(1);
  EXPECT_EQ(sceneNow(), "Loading");
}

// The AdLoad object comes from a first scene and has to outlive the second load, because the story
// mode waits on its panel. Mode starts at 1 so that the later 0 proves a write. After 2.5 seconds
// nothing may have changed; after 3.5 in total both panels and the key must have, which places the
// end of the wait between the two.
TEST_F(LevelSelector, StoryModeSwitchesPanelsOnlyAfterTheAdWaitPanel) {
  load(R"({"objects": [
    {"name": "AdLoad", "components": [ {"type": "AdLoad", "fields": {"loadingCanvas": "adCanvas", "loadingFiller": "fill"}} ],
     "children": [ {"id": "adCanvas", "name": "AdCanvas", "components": [ {"type": "Canvas"} ],
                    "children": [ {"id": "fill", "name": "Fill", "components": [ {"type": "Image"} ]} ]} ]}
  ]})");
  frames(1);
  ASSERT_TRUE(world->loadSceneFromText(levelScene(), "levels.json"));
  frames(1);
  prefs.setInt(keys::Mode, 1);
  the<modeselection>().fmailymode();
  seconds(2.5);
  EXPECT_TRUE(shown("ModePanel"));
  EXPECT_FALSE(shown("LevelPanel"));
  EXPECT_EQ(prefs.getInt(keys::Mode), 1);
  seconds(1.0);
  EXPECT_FALSE(shown("ModePanel"));
  EXPECT_TRUE(shown("LevelPanel"));
  EXPECT_EQ(prefs.getInt(keys::Mode), 0);
}

}  // namespace
}  // namespace bt::test
