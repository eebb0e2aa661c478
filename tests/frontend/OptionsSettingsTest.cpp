// What the options page reads from the store and steps to: damaged or absent values read as a choice the
// page offers, and each step stays within its range.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/OptionsSettings.h"
#include "level/PrefKeys.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace bt {
namespace {

// Volumes are stored as percent plus one, which leaves 0 free to mean absent: 1 is silence and 51
// is 50 percent. Bad values are handled differently by kind. A text size that is not offered, such
// as 130, falls back to 100, while stick size and opacity are held to their range and moved to the
// nearest step, so 400 becomes 150 and 90 becomes 100.
TEST(OptionsSettingsTest, StoredValuesReadAsAChoiceOnOffer) {
  struct Case {
    const char* what;
    const char* key;
    int stored;  // 0: absent
    std::function<int(PrefStore&)> read;
    int expected;
  };
  // Binds the key so that the volume reader has the same one-argument form as the other readers in
  // the table.
  auto music = [](PrefStore& p) { return options::volume(p, keys::MusicVolume); };
  const Case cases[] = {
      {"volume absent", keys::MusicVolume, 0, music, 100},
      {"volume silent", keys::MusicVolume, 1, music, 0},
      {"volume half", keys::MusicVolume, 51, music, 50},
      {"volume past full", keys::MusicVolume, 500, music, 100},
      {"volume below silent", keys::MusicVolume, -7, music, 100},
      {"text size absent", keys::TextSize, 0, options::textSize, 100},
      {"text size 125", keys::TextSize, 125, options::textSize, 125},
      {"text size not offered", keys::TextSize, 130, options::textSize, 100},
      {"stick size absent", keys::StickSize, 0, options::stickSize, 100},
      {"stick size too big", keys::StickSize, 400, options::stickSize, 150},
      {"stick size between steps", keys::StickSize, 90, options::stickSize, 100},
      {"opacity too faint", keys::StickOpacity, 3, options::stickOpacity, 25},
  };
  for (const Case& c : cases) {
    MemoryPrefStore prefs;
    if (c.stored != 0) prefs.setInt(c.key, c.stored);
    EXPECT_EQ(c.read(prefs), c.expected) << c.what;
  }
}

// Volumes move in tens and stop at both ends: ten steps down from 100 reach 0, and the two extra
// ones change nothing.
TEST(OptionsSettingsTest, StepsStayWithinTheirRangeAndGoRound) {
  MemoryPrefStore prefs;
  EXPECT_EQ(options::stepVolume(prefs, keys::EffectsVolume, 1), 100);  // no louder than full
  for (int i = 0; i < 12; ++i) options::stepVolume(prefs, keys::EffectsVolume, -1);
  EXPECT_EQ(options::volume(prefs, keys::EffectsVolume), 0);
  EXPECT_EQ(prefs.getInt(keys::EffectsVolume), 1) << "silence is stored, not read back as absent";
  // This is 47 percent in stored form. It counts as the nearest step, 50, and one step up makes
  // 60.
  prefs.setInt(keys::EffectsVolume, 1 + 47);
  EXPECT_EQ(options::stepVolume(prefs, keys::EffectsVolume, 1), 60) << "from the nearest step";

  // The sizes and the opacity wrap round instead of stopping. Nothing is stored yet, so each cycle
  // starts from 100, and each expected list runs far enough to pass the wrap.
  const int sizes[] = {125, 150, 100, 125};
  for (int expected : sizes) EXPECT_EQ(options::cycleTextSize(prefs), expected);
  const int stick[] = {125, 150, 75, 100};
  for (int expected : stick) EXPECT_EQ(options::cycleStickSize(prefs), expected);
  const int opacity[] = {25, 50, 75, 100};
  for (int expected : opacity) EXPECT_EQ(options::cycleStickOpacity(prefs), expected);
}

}  // namespace
}  // namespace bt
