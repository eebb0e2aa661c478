/*
 * Tests the caption lines on two levels: the plain helpers that turn a sound's place into a word
 * and an object's name into a creature, and the Captions component inside a small scene. The
 * fixture switches captions on in the preferences, loads a canvas with three text lines and steps
 * the world once. The tests then say captions, let time pass and compare two views of the result:
 * the list the component keeps and the texts that its active line objects hold. Having both tells
 * a line that is kept but hidden from one that is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level/Captions.h"
#include "level/PrefKeys.h"
#include "level/LevelUiWorld.h"
#include "level/Register.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"

namespace bt::test {
namespace {

// Looking down +Z, +X is on the right; a camera looking the other way swaps them.
TEST(CaptionDirection, FromTheCamerasViewOnTheGround) {
  struct Case {
    const char* what;
    Vec3 forward, source;
    std::string_view want;
  } cases[] = {
      {"straight ahead", {0, 0, 1}, {0, 0, 8}, "ahead"},
      {"ahead and a little right", {0, 0, 1}, {3, 0, 8}, "ahead"},
      {"right", {0, 0, 1}, {6, 0, 1}, "right"},
      {"left", {0, 0, 1}, {-6, 0, 1}, "left"},
      {"behind", {0, 0, 1}, {1, 0, -6}, "behind"},
      {"right, seen from a camera looking -Z, is -X", {0, 0, -1}, {-6, 0, 0}, "right"},
      {"height does not count", {0, -0.5f, 1}, {-6, 9, 0}, "left"},
      {"at the eye: no direction", {0, 0, 1}, {0.2f, 0, 0.2f}, ""},
      {"a camera looking straight down has no ground heading", {0, -1, 0}, {5, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The eye stands at the origin, 2 up. A source at (3, 0, 8) is atan(3/8), about 21 degrees off
    // the heading, and still counts as ahead; one at (6, 0, 1) is about 81 degrees off and counts
    // as right.
    EXPECT_EQ(captions::direction({0, 2, 0}, c.forward, c.source), c.want);
  }
}

TEST(CaptionDirection, NamesTheCreatureFromItsObject) {
  // The first entry spells out std::pair because a nested brace list alone gives the loop no type
  // to deduce. The names show that prefix, case and closing digit do not matter, and that an
  // unknown creature still gets a word.
  for (const auto& [name, want] : {std::pair{"l1scorpion0", "Scorpion"}, {"Scorpion", "Scorpion"},
                                   {"l4Chicken2", "Chicken"}, {"Rock", "Something"}}) {
    EXPECT_EQ(captions::creatureName(name), want) << name;
  }
}

// Three caption lines in a canvas and a camera at the origin looking down +Z.
class CaptionLines : public ::testing::Test, protected OwnPrefs, protected LevelUiWorld {
 protected:
  // Bases are built in the order they are listed, so OwnPrefs is ready before LevelUiWorld takes
  // prefs.
  CaptionLines() : LevelUiWorld(prefs) {
    prefs.setInt(keys::Captions, 1);
    std::string lines;
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      lines += std::string(i ? "," : "") + R"({"id": "l)" + n + R"(", "name": "L)" + n +
               R"(", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
    }
    // A constructor cannot use ASSERT_TRUE, which returns on failure, so a bad scene is reported
    // with EXPECT_TRUE. With holdSeconds 4 and fadeSeconds 1 a line stays solid for three seconds
    // and fades during the fourth.
    EXPECT_TRUE(world->loadSceneFromText(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "Pause", "active": false, "components": [{"type": "Canvas"}, {"type": "RectTransform"},
                                                          {"type": "UiPanel"}]},
      {"name": "Captions", "components": [{"type": "Canvas"},
        {"type": "Captions", "fields": {"lines": ["l0", "l1", "l2"], "holdSeconds": 4, "fadeSeconds": 1}}],
       "children": [)" + lines + "]}]}",
                                         "captions.json"));
    world->step(1.0 / 60.0);
  }
  std::vector<std::string> shown() { return world->findObjectOfType<Captions>()->shownLines(); }
  // What the texts draw, top first, skipping hidden lines.
  std::vector<std::string> drawn() {
    std::vector<std::string> out;
    // The order comes from this list of names and not from the order in which the world holds its
    // objects.
    for (const char* n : {"L0", "L1", "L2"}) {
      for (GameObject* o : world->objects()) {
        if (o->name() == n && o->activeSelf()) out.push_back(o->getComponent<Text>()->text);
      }
    }
    return out;
  }
  float alphaOf(const char* name) {
    for (GameObject* o : world->objects()) {
      if (o->name() == name) return o->getComponent<Text>()->color.a;
    }
    // No alpha is negative, so a missing line cannot pass for a fully faded one.
    return -1.0f;
  }
  using L = std::vector<std::string>;
};

TEST_F(CaptionLines, NewAtTheBottomAtMostThreeAndARepeatRefreshesItsLineInPlace) {
  captions::say(*world, "You are hit");
  captions::say(*world, "Scorpion hissing", Vec3(5, 0, 1));
  EXPECT_EQ(shown(), (L{"You are hit", "Scorpion hissing, right"}));
  EXPECT_EQ(drawn(), shown()) << "the lines fill from the bottom";
  world->step(1.0 / 60.0);
  captions::say(*world, "Scorpion hissing", Vec3(-5, 0, 1));
  EXPECT_EQ(shown(), (L{"You are hit", "Scorpion hissing, left"})) << "the repeat moved, not stacked";
  world->step(1.0 / 60.0);
  captions::say(*world, "You are hit");
  captions::say(*world, "You bite");
  EXPECT_EQ(shown(), (L{"You are hit", "Scorpion hissing, left", "You bite"})) << "the repeat kept its place";
  world->step(1.0 / 60.0);
  // The top line was said again one step ago and the scorpion line two steps ago, so the scorpion
  // line goes although it is not the topmost.
  captions::say(*world, "Your kid is hurt", Vec3(0, 0, -4));
  EXPECT_EQ(shown(), (L{"You are hit", "You bite", "Your kid is hurt, behind"}))
      << "the line heard longest ago went to make room";
  EXPECT_EQ(drawn(), shown());
}

TEST_F(CaptionLines, ALineFadesOverItsLastSecondAndGoes) {
  captions::say(*world, "You are hit");
  seconds(2.5);
  captions::say(*world, "Eating");
  world->step(1.0 / 60.0);
  // With two lines up, the older sits in L1 and the newer in L2. The older is about 2.52 s old
  // here, still short of the fade that starts at 3 s.
  EXPECT_FLOAT_EQ(alphaOf("L1"), 1.0f);
  seconds(1.0);  // the first line is 3.5 s old: half faded
  EXPECT_NEAR(alphaOf("L1"), 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(alphaOf("L2"), 1.0f);
  seconds(0.6);
  EXPECT_EQ(shown(), (L{"Eating"}));
  EXPECT_EQ(drawn(), shown());
  // Without the refresh this line would be about 4.6 s old at the next check and gone; with it the
  // age is 3 s.
  captions::say(*world, "Eating");
  seconds(3.0);
  EXPECT_EQ(shown(), (L{"Eating"})) << "a repeat starts its line's time again";
  seconds(1.1);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(drawn().empty());
}

TEST_F(CaptionLines, HiddenWhileAPanelIsShownAndBackWhenItCloses) {
  captions::say(*world, "You are hit");
  world->step(1.0 / 60.0);
  GameObject* pause = nullptr;
  for (GameObject* o : world->objects()) {
    if (o->name() == "Pause") pause = o;
  }
  ASSERT_NE(pause, nullptr);
  pause->setActive(true);
  world->step(1.0 / 60.0);
  // drawn() reads the active flag of each line object itself, so an empty result means the lines
  // were switched off one by one.
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(shown(), (L{"You are hit"})) << "kept, only not drawn";
  pause->setActive(false);
  world->step(1.0 / 60.0);
  EXPECT_EQ(drawn(), (L{"You are hit"}));
}

TEST_F(CaptionLines, NoneWhileTheSwitchIsOffAndSwitchingOffClearsThem) {
  captions::say(*world, "You are hit");
  prefs.setInt(keys::Captions, 0);
  world->step(1.0 / 60.0);
  EXPECT_TRUE(drawn().empty());
  // Said while the switch is off, this caption must be dropped and not stored up for later.
  captions::say(*world, "Scorpion hissing", Vec3(5, 0, 1));
  world->step(1.0 / 60.0);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace bt::test
