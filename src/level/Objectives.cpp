/*
 * Judges a story level's run as a mask of stars, merges it with the stored mask and pays for the
 * bits that are new. start loads the stored mask, noteHealth gathers the lowest health during
 * play, and holdWin settles the result once. The free functions do the scoring and wording without
 * any scene, while show copies their result to the panels.
 */
#include "level/Objectives.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "level/PrefKeys.h"

namespace bt {

namespace stars {

// Both limits are inclusive: a win in 65 seconds against a par of 65, with lowest health 0.5,
// gives 1 + 2 + 4 = 7, and a win in 66 seconds gives 3.
int earned(const LevelRun& run, float parSeconds) {
  if (!run.won) return 0;
  int mask = Won;
  if (run.lowestHealth >= kHealthyShare) mask |= Healthy;
  if (parSeconds > 0.0f && run.playSeconds <= parSeconds) mask |= Par;
  return mask;
}

int count(int mask) { return std::popcount(unsigned(mask & kAll)); }

std::string parText(float parSeconds) {
  // Rounds up to whole seconds: 64.2 becomes 65 and reads 1:05. A negative par reads 0:00.
  const int s = std::max(0, int(std::ceil(parSeconds)));
  const std::string sec = std::to_string(s % 60);
  return "Win within " + std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + sec;
}

std::vector<Objective> objectives(int mask, float parSeconds) {
  return {{"Win the level", (mask & Won) != 0},
          {"No one below half health", (mask & Healthy) != 0},
          {parSeconds > 0.0f ? parText(parSeconds) : "Win within the par time", (mask & Par) != 0}};
}

std::string key(int level) { return keys::StarsPrefix + std::to_string(level); }

int stored(PrefStore& prefs, int level) { return prefs.getInt(key(level)) & kAll; }

int total(PrefStore& prefs) {
  int n = 0;
  for (int i = 0; i < kStoryLevels; ++i) n += count(stored(prefs, i));
  return n;
}

int fullLevels(PrefStore& prefs) {
  int n = 0;
  for (int i = 0; i < kStoryLevels; ++i) n += stored(prefs, i) == kAll ? 1 : 0;
  return n;
}

}  // namespace stars

void LevelObjectives::reflect(Reflector<LevelObjectives>& r) {
  r.field("ParSeconds", &LevelObjectives::ParSeconds)
      .field("InfoRows", &LevelObjectives::InfoRows)
      .field("InfoMarks", &LevelObjectives::InfoMarks)
      .field("SuccessStars", &LevelObjectives::SuccessStars)
      .field("RewardText", &LevelObjectives::RewardText)
      .field("Ticked", &LevelObjectives::Ticked)
      .field("Unticked", &LevelObjectives::Unticked)
      .field("StarOn", &LevelObjectives::StarOn)
      .field("StarOff", &LevelObjectives::StarOff);
}

void LevelObjectives::start() {
  PrefStore& prefs = prefsOf(world());
  const int level = prefs.getInt(keys::Level);
  // Free mode and levels out of range become -1, which keeps the later methods from touching any
  // level's stars.
  level_ = prefs.getInt(keys::Mode) == 1 || level < 0 || level >= stars::kStoryLevels ? -1 : level;
  mask_ = level_ < 0 ? 0 : stars::stored(prefs, level_);
  show();
}

// A level without an entry gets 0, which earned takes as no par.
float LevelObjectives::par() const {
  return level_ >= 0 && std::size_t(level_) < ParSeconds.size() ? ParSeconds[std::size_t(level_)] : 0.0f;
}

void LevelObjectives::noteHealth(float share) { lowest_ = std::min(lowest_, share); }

// Stars are merged with OR, so a worse replay loses none. With 1 stored and a run worth 3, the
// mask becomes 3, one star is new and 50 coins are returned. The settled_ flag keeps a second call
// from paying again.
int LevelObjectives::holdWin(PrefStore& prefs, float playSeconds) {
  if (settled_ || level_ < 0) return 0;
  settled_ = true;
  const int before = stars::stored(prefs, level_);
  const int run = stars::earned({true, lowest_, playSeconds}, par());
  mask_ = before | run;
  newStars_ = stars::count(mask_) - stars::count(before);
  if (mask_ != before) prefs.holdInt(stars::key(level_), mask_);
  show();
  return newStars_ * stars::kCoinsPerStar;
}

std::vector<Objective> LevelObjectives::current() const {
  if (level_ < 0) return {};
  return stars::objectives(mask_, par());
}

void LevelObjectives::show() {
  const auto rows = stars::objectives(mask_, par());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i < InfoRows.size()) {
      if (Text* t = InfoRows[i].get()) t->text = rows[i].name;
    }
    if (i < InfoMarks.size()) {
      if (Image* m = InfoMarks[i].get()) m->sprite = rows[i].done ? Ticked : Unticked;
    }
    if (i < SuccessStars.size()) {
      if (Image* s = SuccessStars[i].get()) s->sprite = rows[i].done ? StarOn : StarOff;
    }
  }
  // Reads +200 until a win adds new stars; two of them make it +300.
  if (Text* t = RewardText.get()) t->text = "+" + std::to_string(stars::kWinCoins + newStars_ * stars::kCoinsPerStar);
}

}  // namespace bt
