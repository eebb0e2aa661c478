// The look rows of both settings panels: speed in steps, the invert switch, both stored at once.

#include "frontend/AudioSettings.h"
#include "frontend/FrontendFixture.h"
#include "platform/ui/Graphics.h"

namespace bt::test {
namespace {

// Menu and game panel stand in one scene with separate text objects, so each test can run against
// either and see that the label it reads belongs to the panel it pressed. AudioSource shares the
// Music object with MusicOn.
const char* kScene = R"({"objects": [
  {"id": "menuSpeed", "name": "MenuSpeed", "components": [ {"type": "Text"} ]},
  {"id": "menuInvert", "name": "MenuInvert", "components": [ {"type": "Text"} ]},
  {"id": "gameSpeed", "name": "GameSpeed", "components": [ {"type": "Text"} ]},
  {"id": "gameInvert", "name": "GameInvert", "components": [ {"type": "Text"} ]},
  {"id": "menuDifficulty", "name": "MenuDifficulty", "components": [ {"type": "Text"} ]},
  {"id": "gameDifficulty", "name": "GameDifficulty", "components": [ {"type": "Text"} ]},
  {"name": "Music", "components": [ {"type": "MusicOn", "fields": {"LookText": "menuSpeed", "InvertText": "menuInvert",
                                                                   "DifficultyText": "menuDifficulty"}},
                                    {"type": "AudioSource"} ]},
  {"name": "SettingBox", "components": [ {"type": "Setting_managment", "fields": {
      "LookText": "gameSpeed", "InvertText": "gameInvert", "DifficultyText": "gameDifficulty"}} ]}
]})";

// Gives both panel types as a plain Component pointer, which lets one loop press the same
// operation on each by name. The pointer is valid only while that scene's panels live, so fetch it
// again after each load.
struct LookRows : FrontWorld {
  Component* panel(bool menu) {
    if (menu) return &the<MusicOn>();
    return &the<Setting_managment>();
  }
  std::string text(const char* name) { return object(name).getComponent<Text>()->text; }
};

// The range is 25 to 300 in steps of 25, and an absent or negative value counts as 100. So -5 with
// look_faster gives 125, 1000 is first held to 300 and then drops to 275, and 37 belongs to the
// nearest step, 25, from which one step up is 50. At either end a further press leaves the value
// where it is.
TEST_F(LookRows, SpeedStepsByAQuarterWithinItsRangeFromWhateverWasStored) {
  struct Case {
    int stored;  // 0 is absent
    const char* op;
    int expect;
  } cases[] = {
      {0, "look_faster", 125},   {0, "look_slower", 75},   {300, "look_faster", 300}, {25, "look_slower", 25},
      {50, "look_slower", 25},   {37, "look_faster", 50},  {1000, "look_slower", 275}, {-5, "look_faster", 125},
      {100, "look_faster", 125},
  };
  for (bool menu : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(menu ? "menu " : "game ") + c.op + " from " + std::to_string(c.stored));
      prefs.setInt(keys::LookSensitivity, c.stored);
      load(kScene);
      frames(1);
      // The operation is looked up by its name, so a name that a panel does not offer fails here,
      // before the stored value is compared.
      ASSERT_TRUE(panel(menu)->callOperation(c.op));
      EXPECT_EQ(prefs.getInt(keys::LookSensitivity), c.expect);
      EXPECT_EQ(text(menu ? "MenuSpeed" : "GameSpeed"), "Look speed " + std::to_string(c.expect) + "%");
      // Both panels are destroyed before the next case loads, because the<>() returns the first
      // component it finds and a survivor would be tested in place of the new one.
      world->destroyNow(object("Music"));
      world->destroyNow(object("SettingBox"));
    }
  }
}

// The presses alternate between panels to show that the store is the shared state. Both start with
// invert at 1; the game panel flips it to 0, and the menu panel then arrives at 1. A panel
// flipping a copy taken at its own start would have written 0 instead.
TEST_F(LookRows, BothPanelsShowTheStoredRowsAndTheInvertSwitchFlips) {
  prefs.setInt(keys::LookSensitivity, 150);
  prefs.setInt(keys::InvertLook, 1);
  load(kScene);
  frames(1);
  EXPECT_EQ(text("MenuSpeed"), "Look speed 150%");
  EXPECT_EQ(text("GameSpeed"), "Look speed 150%");
  EXPECT_EQ(text("MenuInvert"), "Invert look: On");
  EXPECT_EQ(text("GameInvert"), "Invert look: On");
  the<Setting_managment>().invert_handle();
  EXPECT_EQ(prefs.getInt(keys::InvertLook), 0);
  EXPECT_EQ(text("GameInvert"), "Invert look: Off");
  the<MusicOn>().invert_handle();
  EXPECT_EQ(prefs.getInt(keys::InvertLook), 1);
  EXPECT_EQ(text("MenuInvert"), "Invert look: On");

  // A panel without its texts still stores.
  the<Setting_managment>().LookText = nullptr;
  // The step from 150 to 175 must reach the store even though there is no label left to update.
  the<Setting_managment>().look_faster();
  EXPECT_EQ(prefs.getInt(keys::LookSensitivity), 175);
}

// Only 1 reads as Gentle. Any press writes one of the two known values, so 5 is gone from the
// store after the first press and becomes 1, not 6 or 4.
TEST_F(LookRows, TheDifficultySwitchStoresItsKeyAndItsLabelFollowsInBothPanels) {
  struct Case {
    int stored;
    const char* shown;  // when the panel starts
    int next;           // after one press
    const char* after;
  } cases[] = {
      {0, "Difficulty: Normal", 1, "Difficulty: Gentle"},
      {1, "Difficulty: Gentle", 0, "Difficulty: Normal"},
      // An odd stored value plays and shows Normal, so a press makes it Gentle.
      {5, "Difficulty: Normal", 1, "Difficulty: Gentle"},
  };
  for (bool menu : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(menu ? "menu" : "game") + " from " + std::to_string(c.stored));
      prefs.setInt(keys::Difficulty, c.stored);
      load(kScene);
      // The label is checked before the press as well, which covers the text that the panel sets
      // when it starts.
      frames(1);
      const char* label = menu ? "MenuDifficulty" : "GameDifficulty";
      EXPECT_EQ(text(label), c.shown);
      ASSERT_TRUE(panel(menu)->callOperation("difficulty_handle"));
      EXPECT_EQ(prefs.getInt(keys::Difficulty), c.next);
      EXPECT_EQ(text(label), c.after);
      world->destroyNow(object("Music"));
      world->destroyNow(object("SettingBox"));
    }
  }
}

}  // namespace
}  // namespace bt::test
