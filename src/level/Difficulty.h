#pragma once
// How hard the jungle is, chosen in the settings panels. Normal keeps every
// number as it is; Gentle halves what an enemy's bite takes and lets the
// rabbit's side heal once it has been left alone for a while.

#include "level/PrefKeys.h"

namespace bt::difficulty {

enum class Level { Normal = 0, Gentle = 1 };

// A bite on Gentle takes this share of the enemy's damage.
inline constexpr float kGentleDamageShare = 0.5f;
// Healing waits this long after the last hit, then gives back this share of the maximum each second.
inline constexpr double kGentleRegenDelay = 6.0;
inline constexpr float kGentleRegenShare = 0.02f;

// Anything but 1 reads as Normal, so an absent or odd value never makes the game easier.
inline Level of(PrefStore& prefs) { return prefs.getInt(keys::Difficulty) == 1 ? Level::Gentle : Level::Normal; }

inline Level toggle(PrefStore& prefs) {
  const Level next = of(prefs) == Level::Gentle ? Level::Normal : Level::Gentle;
  prefs.setInt(keys::Difficulty, int(next));
  return next;
}

// What an enemy's bite of `amount` takes from the rabbit's side.
inline float biteDamage(int amount, Level level) {
  return level == Level::Gentle ? float(amount) * kGentleDamageShare : float(amount);
}

}  // namespace bt::difficulty
