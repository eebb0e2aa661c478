/*
 * Keeps the family's names, growth and deeds in the preference store and derives the rest from
 * level IDs. Names pass through cleanName() both when stored and when read, with a default
 * standing in for an empty result. Stage and membership are not stored: they are worked out from
 * the level asked about or the saved level. The deed counters are indexed by Member, so the enum's
 * values must keep matching the key arrays.
 */
#include "level/Family.h"

#include <algorithm>
#include <cstdint>

#include "level/PrefKeys.h"

namespace bt::family {

namespace {

constexpr const char* kNames[] = {"Pip",    "Moss",   "Clover", "Fern",    "Juniper", "Poppy",  "Bramble",
                                  "Basil",  "Maple",  "Willow", "Sorrel",  "Nutmeg",  "Pebble", "Thistle",
                                  "Acorn",  "Sage",   "Tansy",  "Biscuit", "Hopper",  "Daisy",  "Berry",
                                  "Sprout", "Button", "Ginger", "Wren",    "Mallow"};

std::size_t index(Member m) { return std::size_t(m); }

// One code point of valid UTF-8 at s[i]: its length, or 0 when the bytes there are not one.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t& cp) {
  // Reads without a bounds check, so the caller must pass an i inside s, and the length test below
  // must come before any later byte is read.
  const auto b = [&](std::size_t k) { return std::uint8_t(s[i + k]); };
  const std::uint8_t lead = b(0);
  std::size_t len;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    // Leads 0xc0 and 0xc1 could only start overlong forms; refusing them here is why the check at
    // the end needs no two-byte case.
    len = 2;
    cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    len = 3;
    cp = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xc0) != 0x80) return 0;
    // Each following byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives
    // 0xE9, which is é.
    cp = (cp << 6) | (b(k) & 0x3f);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) {
    return 0;
  }
  return len;
}

bool isSpace(char32_t cp) { return cp == ' ' || cp == 0xa0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200b); }
bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029; }

}  // namespace

// Two leading spaces, "Big", three spaces, "Ben" and a trailing space come out as "Big Ben". The
// limit counts code points kept, including the single inner spaces, so dropped bytes and controls
// use up none of it.
std::string cleanName(std::string_view typed) {
  std::string out;
  std::size_t kept = 0;
  std::size_t lastSolid = 0;  // out's length after the last non-space kept
  for (std::size_t i = 0; i < typed.size() && kept < kMaxNameLength;) {
    char32_t cp = 0;
    const std::size_t len = sequenceAt(typed, i, cp);
    if (len == 0) {
      // Stepping one byte, not a guessed length, lets a valid character right after a broken one
      // survive.
      ++i;
      continue;
    }
    const std::string_view piece = typed.substr(i, len);
    i += len;
    if (isControl(cp)) continue;
    const bool space = isSpace(cp) || cp == '\t';
    if (space && out.empty()) continue;
    // Any run of spaces inside a name is one plain space.
    if (space) {
      // Equal sizes mean the last thing kept was not a space, so only the first space of a run is
      // added.
      if (out.size() == lastSolid) {
        out += ' ';
        ++kept;
      }
      continue;
    }
    out += piece;
    ++kept;
    lastSolid = out.size();
  }
  // At most one space can be pending at the end, and this cuts it, even if it took the sixteenth
  // place.
  out.resize(lastSolid);
  return out;
}

std::size_t codePoints(std::string_view utf8) {
  // Continuation bytes have the form 10xxxxxx; counting the others counts one byte per character.
  return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (std::uint8_t(c) & 0xc0) != 0x80; }));
}

const char* defaultName(Member m) {
  switch (m) {
    case Member::Player: return "Rowan";
    case Member::Mate: return "Clover";
    case Member::Kid0: return "Pip";
    case Member::Kid1: return "Moss";
  }
  return "";
}

std::string name(PrefStore& prefs, Member m) {
  // Cleaned again on reading, so the length and character rules hold whatever the store contains.
  std::string n = cleanName(prefs.getText(keys::FamilyNameKeys[index(m)]));
  return n.empty() ? defaultName(m) : n;
}

void setName(PrefStore& prefs, Member m, std::string_view typed) {
  prefs.setText(keys::FamilyNameKeys[index(m)], cleanName(typed));
}

std::span<const char* const> nameList() { return kNames; }

std::string randomName(unsigned pick, std::string_view avoid) {
  constexpr std::size_t n = std::size(kNames);
  std::string out = kNames[pick % n];
  // One step is enough because the list has no repeats. With 26 names, pick 27 gives "Moss"; if
  // that is to be avoided, the next is "Clover".
  if (out == avoid) out = kNames[(pick + 1) % n];
  return out;
}

Stage kidStageForLevel(int levelId) {
  // The highest threshold must be tested first, or level 10 would already match Young.
  if (levelId >= kKidsNearlyGrownLevel) return Stage::NearlyGrown;
  if (levelId >= kKidsYoungLevel) return Stage::Young;
  return Stage::Born;
}

Stage kidStage(PrefStore& prefs, int levelId) {
  // A replayed story level shows the kids as they were then; free play, as they are now.
  if (levelId >= 0 && levelId < kFreeLevel) return kidStageForLevel(levelId);
  return kidStageForLevel(prefs.getInt(keys::SavedLevel));
}

const char* stageLabel(Stage s) {
  switch (s) {
    case Stage::Grown: return "Grown up";
    case Stage::Born: return "Just born";
    case Stage::Young: return "Young";
    case Stage::NearlyGrown: return "Nearly grown";
  }
  return "";
}

const char* stageName(Stage s) {
  switch (s) {
    case Stage::Grown: return "grown";
    case Stage::Born: return "born";
    case Stage::Young: return "young";
    case Stage::NearlyGrown: return "nearly grown";
  }
  return "";
}

bool exists(PrefStore& prefs, Member m) {
  const int open = prefs.getInt(keys::SavedLevel);
  switch (m) {
    case Member::Player: return true;
    // Strictly greater, because an open level 3 is not yet won; the kids' test includes level 6
    // itself, since they are born in it.
    case Member::Mate: return open > kMateJoinsLevel;
    case Member::Kid0:
    case Member::Kid1: return open >= kKidsBornLevel;
  }
  return false;
}

bool inLevel(int levelId, Member m) {
  switch (m) {
    case Member::Player: return true;
    case Member::Mate:
      // GameManager::PlayerPosiTion() holds the same list for placing the mate, so change both
      // together.
      return levelId == 4 || levelId == 7 || levelId == 8 || levelId == 9 || levelId == 10 || levelId == 14;
    // In levels 11 to 13 the first kid is the one the player steers.
    case Member::Kid0: return levelId == 6 || levelId == 7 || levelId == 8 || levelId == 10 || (levelId >= 11 && levelId <= 13);
    case Member::Kid1: return levelId == 6 || levelId == 7 || levelId == 10;
  }
  return false;
}

StageLook lookOf(Stage s) {
  switch (s) {
    case Stage::Born: return {1.0f, 1.0f, "rabbit_kid"};
    case Stage::Young: return {1.2f, 1.15f, "rabbit_kid_young"};
    case Stage::NearlyGrown: return {1.4f, 1.3f, "rabbit_kid_grown"};
    case Stage::Grown: return {1.0f, 1.0f, "rabbit"};
  }
  return {};
}

int levelsTogether(PrefStore& prefs, Member m) { return prefs.getInt(keys::FamilyLevelsKeys[index(m)]); }
int enemiesBitten(PrefStore& prefs, Member m) { return prefs.getInt(keys::FamilyBitesKeys[index(m)]); }

void noteBite(PrefStore& prefs, int levelId) {
  for (Member m : kMembers) {
    // The player is in every level, so a bite in the free level still counts, but for the player
    // alone.
    if (!inLevel(levelId, m)) continue;
    const char* key = keys::FamilyBitesKeys[index(m)];
    prefs.holdInt(key, prefs.getInt(key) + 1);
  }
}

WinCounts winWrites(PrefStore& prefs, int levelId) {
  WinCounts w;
  // The free level has no win to count, so the result stays empty.
  if (levelId < 0 || levelId >= kFreeLevel) return w;
  for (Member m : kMembers) {
    if (!inLevel(levelId, m)) continue;
    const char* key = keys::FamilyLevelsKeys[index(m)];
    // Nothing is stored here; the caller holds these values with its other win rewards. The array
    // cannot overflow, as each of the four members adds at most one entry.
    w.writes[w.count++] = {key, prefs.getInt(key) + 1};
  }
  return w;
}

std::string deedsLine(PrefStore& prefs, Member m) {
  const int levels = levelsTogether(prefs, m);
  const int bites = enemiesBitten(prefs, m);
  return std::string(m == Member::Player ? "Levels won: " : "Wins together: ") + std::to_string(levels) +
         "\nEnemies bitten: " + std::to_string(bites);
}

}  // namespace bt::family
