/*
 * Wins a level through CLProgress against an in-memory store and compares the two stored numbers
 * with a table. Each row has its own world and store, so no row sees what another wrote.
 */
#include <gtest/gtest.h>

#include "level/CLProgress.h"
#include "level/PrefKeys.h"
#include "platform/core/World.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace bt::test {
namespace {

struct ProgressCase {
  const char* what;
  int level, saved;  // stored before
  int argument;      // what UpdateLevel is called with
  int wantLevel, wantSaved;
};

// Level becomes the argument plus one even when that is lower than before, while the saved level
// holds its highest value: the replay row stores 6 and 6, passes 4 and wants 5 and 6.
const ProgressCase kCases[] = {
    {"fresh store, level 0 won", 0, 0, 0, 1, 1},
    {"level 14 won", 14, 14, 14, 15, 15},
    {"level 3 won with level 7 open", 3, 7, 3, 4, 7},
    {"replay of level 5 after its win", 6, 6, 4, 5, 6},
    {"free level won", 15, 15, 15, 16, 16},
};

TEST(CLProgress, UpdateLevelRaisesButNeverLowersSavedLevel) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TypeRegistry types;
    World world(WorldSettings{{}, &types});
    MemoryPrefStore prefs;
    world.setService<PrefStore>(&prefs);
    prefs.setInt(keys::Level, c.level);
    prefs.setInt(keys::SavedLevel, c.saved);
    auto& p = world.createObject("gm").addComponent<CLProgress>();
    p.UpdateLevel(keys::Level, c.argument);
    EXPECT_EQ(prefs.getInt(keys::Level), c.wantLevel);
    EXPECT_EQ(prefs.getInt(keys::SavedLevel), c.wantSaved);
  }
}

}  // namespace
}  // namespace bt::test
