/*
 * Tests the rules for the player's family: cleaning and storing names, picking random ones, how
 * grown the kids are, who belongs at which progress, and the counts of wins and bites. Where state
 * matters, a test makes a fresh in-memory store, writes to it through the family functions or
 * straight to the keys, and reads the answers back through the functions. Writing the raw keys
 * shows that reading does not rely on what was stored being well formed.
 */
#include "level/Family.h"

#include <gtest/gtest.h>

#include <string>

#include "level/PrefKeys.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace bt::family {
namespace {

TEST(FamilyNames, TypedNamesAreCleaned) {
  struct Case {
    const char* name;
    std::string typed;
    std::string kept;
  };
  // The byte cases pass a length because one of them has a NUL inside, where a plain literal would
  // end. In CutDoesNotLeaveASpace the sixteenth character is the space, so trimming has to follow
  // the cut as well, which leaves fifteen letters.
  const Case cases[] = {
      {"Plain", "Hazelnut", "Hazelnut"},
      {"Empty", "", ""},
      {"OnlySpaces", "   \t  ", ""},
      {"Trimmed", "  Pip  ", "Pip"},
      {"InnerSpacesOne", "Big    Ears", "Big Ears"},
      {"CutAtSixteen", "Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnop"},
      {"CutDoesNotLeaveASpace", "Abcdefghijklmno pqrs", "Abcdefghijklmno"},
      // Sixteen two-byte letters, then more: the cut is in code points, never inside one.
      {"NonAsciiCountsCodePoints", "ÄÖÜäöüßéèêëàâîïôû", "ÄÖÜäöüßéèêëàâîïô"},
      {"FourByteKept", "Pip🐇", "Pip🐇"},
      {"InvalidBytesDropped", std::string("P\xffi\xc3p\xe2\x82", 7), "Pip"},
      {"OverlongDropped", std::string("\xc0\xafPip", 5), "Pip"},
      {"SurrogateDropped", std::string("\xed\xa0\x80Pip", 6), "Pip"},
      {"ControlsDropped", std::string("Pi\np\x7f\0!", 7), "Pip!"},
      {"NoBreakSpaceTrimmed", "\xc2\xa0Moss\xe3\x80\x80", "Moss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = cleanName(c.typed);
    EXPECT_EQ(kept, c.kept);
    // The limit counts code points: the sixteen accented letters above take 32 bytes and still
    // fit.
    EXPECT_LE(codePoints(kept), kMaxNameLength);
    // Names are cleaned again when they are read, so a second pass must not eat further into a
    // name.
    EXPECT_EQ(cleanName(kept), kept) << "cleaning twice changes nothing";
  }
}

TEST(FamilyNames, StoredNamesReadCleanAndFallBackToTheDefault) {
  MemoryPrefStore prefs;
  EXPECT_EQ(name(prefs, Member::Mate), "Clover");
  setName(prefs, Member::Mate, "  Zoë  ");
  EXPECT_EQ(name(prefs, Member::Mate), "Zoë");
  // A name of spaces cleans to nothing, and nothing reads as the default, so blanking the field
  // brings Clover back.
  setName(prefs, Member::Mate, "   ");
  EXPECT_EQ(name(prefs, Member::Mate), "Clover");
  // Bytes written by something else are cleaned on the way out too.
  prefs.setText(keys::FamilyNameKeys[2], std::string("\xff\xfe", 2));
  EXPECT_EQ(name(prefs, Member::Kid0), "Pip");
  // This goes around setName, so the cut to kMaxNameLength has to happen on reading.
  prefs.setText(keys::FamilyNameKeys[3], std::string(100, 'w'));
  EXPECT_EQ(name(prefs, Member::Kid1), std::string(kMaxNameLength, 'w'));
}

TEST(FamilyNames, RandomNamesAreFromTheListAndAvoidTheCurrentOne) {
  // The counter takes the place of a random number, so a failure can be repeated with the same
  // pick.
  for (unsigned pick = 0; pick < 60; ++pick) {
    const std::string n = randomName(pick, "Pip");
    EXPECT_NE(n, "Pip");
    EXPECT_LE(codePoints(n), kMaxNameLength);
    // A listed name that cleaning would alter would read back different from the one offered.
    EXPECT_EQ(cleanName(n), n);
  }
}

TEST(FamilyGrowth, TheKidsStageFollowsTheStory) {
  struct Case {
    int level;
    Stage stage;
  };
  // The steps fall between 7 and 8 and between 9 and 10. SavedLevel is not set during this loop,
  // so the level passed in decides alone.
  const Case cases[] = {{6, Stage::Born},         {7, Stage::Born},         {8, Stage::Young},
                        {9, Stage::Young},        {10, Stage::NearlyGrown}, {11, Stage::NearlyGrown},
                        {13, Stage::NearlyGrown}, {14, Stage::NearlyGrown}};
  MemoryPrefStore prefs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(kidStage(prefs, c.level), c.stage);
  }
  // Free play shows them as far as the progress got.
  prefs.setInt(keys::SavedLevel, 9);
  EXPECT_EQ(kidStage(prefs, kFreeLevel), Stage::Young);
  prefs.setInt(keys::SavedLevel, 15);
  EXPECT_EQ(kidStage(prefs, kFreeLevel), Stage::NearlyGrown);
  // Each stage is bigger and quicker than the one before.
  EXPECT_LT(lookOf(Stage::Born).scale, lookOf(Stage::Young).scale);
  EXPECT_LT(lookOf(Stage::Young).scale, lookOf(Stage::NearlyGrown).scale);
  EXPECT_LT(lookOf(Stage::Born).speed, lookOf(Stage::Young).speed);
  EXPECT_LT(lookOf(Stage::Young).speed, lookOf(Stage::NearlyGrown).speed);
}

TEST(FamilyMembers, WhoBelongsByProgress) {
  struct Case {
    int savedLevel;
    bool mate, kids;
  };
  // The rows sit on both sides of each step: the mate belongs from 4 on and the kids from 6 on.
  const Case cases[] = {{0, false, false}, {3, false, false}, {4, true, false}, {5, true, false},
                        {6, true, true},   {15, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedLevel);
    MemoryPrefStore prefs;
    prefs.setInt(keys::SavedLevel, c.savedLevel);
    EXPECT_TRUE(exists(prefs, Member::Player));
    EXPECT_EQ(exists(prefs, Member::Mate), c.mate);
    EXPECT_EQ(exists(prefs, Member::Kid0), c.kids);
    EXPECT_EQ(exists(prefs, Member::Kid1), c.kids);
  }
}

TEST(FamilyDeeds, WinsAndBitesCountForWhoeverWasAlong) {
  MemoryPrefStore prefs;
  // The number tells who was along and is not an amount. The three calls therefore add up to 3 for
  // the player, 2 for the mate and the first kid (7 and 8) and 1 for the second kid (7).
  noteBite(prefs, 7);  // the player, the mate and both kids
  noteBite(prefs, 8);  // the player, the mate and the first kid
  noteBite(prefs, 2);  // the player alone
  EXPECT_EQ(enemiesBitten(prefs, Member::Player), 3);
  EXPECT_EQ(enemiesBitten(prefs, Member::Mate), 2);
  EXPECT_EQ(enemiesBitten(prefs, Member::Kid0), 2);
  EXPECT_EQ(enemiesBitten(prefs, Member::Kid1), 1);
  for (int level : {4, 7, 15}) {
    // winWrites only hands back the values to store, so that a caller can put them in a commit of
    // its own. They are totals, so each level's writes must be in the store before the next call
    // counts on from them.
    const WinCounts w = winWrites(prefs, level);
    prefs.setInts(std::span(w.writes, std::size_t(w.count)));
  }
  // Levels 4 and 7 count for the player and the mate, 7 alone for the second kid, and 15 for
  // nobody.
  EXPECT_EQ(levelsTogether(prefs, Member::Player), 2) << "the free level is not a story level";
  EXPECT_EQ(levelsTogether(prefs, Member::Mate), 2);
  EXPECT_EQ(levelsTogether(prefs, Member::Kid1), 1);
  EXPECT_EQ(deedsLine(prefs, Member::Mate), "Wins together: 2\nEnemies bitten: 2");
}

}  // namespace
}  // namespace bt::family
