#pragma once
// The rabbit's family as the game remembers it between levels: who belongs to
// it by now, the names the player gave them, how far the kids have grown and
// what each has done alongside the player.
//
// Names are what the player typed, cleaned: at most kMaxNameLength code
// points, spaces trimmed, invalid UTF-8 and control characters dropped; a
// name left empty reads as the member's default.

#include <span>
#include <string>
#include <string_view>

#include "platform/prefs/PrefStore.h"

namespace bt::family {

enum class Member { Player = 0, Mate = 1, Kid0 = 2, Kid1 = 3 };
inline constexpr Member kMembers[] = {Member::Player, Member::Mate, Member::Kid0, Member::Kid1};
inline constexpr int kMemberCount = 4;

enum class Stage { Grown, Born, Young, NearlyGrown };

inline constexpr std::size_t kMaxNameLength = 16;

// Story level IDs where the family changes: the mate joins when level 3 is won;
// the kids are born in level 6, are young from level 8 and nearly grown from
// level 10; in levels 11 to 13 the player plays the first kid.
inline constexpr int kMateJoinsLevel = 3;
inline constexpr int kKidsBornLevel = 6;
inline constexpr int kKidsYoungLevel = 8;
inline constexpr int kKidsNearlyGrownLevel = 10;
inline constexpr int kFreeLevel = 15;

[[nodiscard]] std::string cleanName(std::string_view typed);
// Code points in valid UTF-8 (what cleanName leaves).
[[nodiscard]] std::size_t codePoints(std::string_view utf8);

[[nodiscard]] const char* defaultName(Member m);
[[nodiscard]] std::string name(PrefStore& prefs, Member m);
// Stores the cleaned name (an empty one clears it back to the default).
void setName(PrefStore& prefs, Member m, std::string_view typed);
// A friendly name from the list, not `avoid`; `pick` chooses which (any integer).
[[nodiscard]] std::string randomName(unsigned pick, std::string_view avoid = {});
[[nodiscard]] std::span<const char* const> nameList();

// The kids' stage in a story level by its ID; for the free level (and the
// family page) the stage the progress reached: the highest open level.
[[nodiscard]] Stage kidStageForLevel(int levelId);
[[nodiscard]] Stage kidStage(PrefStore& prefs, int levelId);
[[nodiscard]] const char* stageName(Stage s);   // as the trace says it
[[nodiscard]] const char* stageLabel(Stage s);  // as the family page says it

// Whether the member belongs to the family by now (the highest open level).
[[nodiscard]] bool exists(PrefStore& prefs, Member m);
// Which members a story level brings along, the player always among them.
[[nodiscard]] bool inLevel(int levelId, Member m);

// Size and speed of a kid at each stage, against the born kid's model and the scene's speed.
struct StageLook {
  float scale = 1.0f;     // the whole body
  float speed = 1.0f;     // times the follower's speed
  const char* model = ""; // the model with the stage's proportions
};
[[nodiscard]] StageLook lookOf(Stage s);

[[nodiscard]] int levelsTogether(PrefStore& prefs, Member m);
[[nodiscard]] int enemiesBitten(PrefStore& prefs, Member m);
// A bite that met an enemy in `levelId`: counted for the player and whoever is along.
// Held, so it reaches the disk with the level's next write.
void noteBite(PrefStore& prefs, int levelId);
// Values to write with the win of story level `levelId` (one per member along).
struct WinCounts {
  PrefWrite writes[kMemberCount];
  int count = 0;
};
[[nodiscard]] WinCounts winWrites(PrefStore& prefs, int levelId);

// Two lines for the family page: levels won (together) and enemies bitten.
[[nodiscard]] std::string deedsLine(PrefStore& prefs, Member m);

}  // namespace bt::family
