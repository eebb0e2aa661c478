#pragma once
// The three stars of a story level: won; won with no one on the player's side
// (the rabbit and its family) ever below half health; won within the level's
// par time. A level's stars are kept as a mask of bits in the store; each star
// pays its coins the first time it is earned, in the win's own commit.
//
// LevelObjectives sits beside the level control: it shows the rows on the
// info panel and the stars on the success card, hears the side's health, and
// settles the stars when the level is won.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Graphics.h"

namespace bt {

struct Objective {
  std::string name;
  bool done = false;
};

// One try at a level, as the stars judge it.
struct LevelRun {
  bool won = false;
  float lowestHealth = 1.0f;  // the lowest share of its maximum anyone on the player's side fell to
  float playSeconds = 0.0f;   // played time, as the level control counts it (no flight, panels or pauses)
};

namespace stars {
inline constexpr int kPerLevel = 3;
inline constexpr int kStoryLevels = 15;
inline constexpr int kWinCoins = 200;  // what any win pays
inline constexpr int kCoinsPerStar = 50;
inline constexpr float kHealthyShare = 0.5f;
enum Bit : int { Won = 1, Healthy = 2, Par = 4 };
inline constexpr int kAll = Won | Healthy | Par;

// The stars this run earns (a mask). A par of 0 or less is no par: that star can't be earned.
int earned(const LevelRun& run, float parSeconds);
int count(int mask);
// The three objectives, in order, with `mask`'s stars done.
std::vector<Objective> objectives(int mask, float parSeconds);
// "Win within 1:05".
std::string parText(float parSeconds);
// The store: one mask per story level.
std::string key(int level);
int stored(PrefStore& prefs, int level);
int total(PrefStore& prefs);       // stars over every story level
int fullLevels(PrefStore& prefs);  // levels with all three
}  // namespace stars

class LevelObjectives : public Component {
 public:
  std::vector<float> ParSeconds;       // per story level
  std::vector<Ref<Text>> InfoRows;     // the info panel's three lines
  std::vector<Ref<Image>> InfoMarks;   // the tick boxes before them
  std::vector<Ref<Image>> SuccessStars;  // the success card's three stars
  Ref<Text> RewardText;                // the success card's coins
  Sprite Ticked, Unticked, StarOn, StarOff;

  // Someone on the player's side was hurt down to this share of its maximum.
  void noteHealth(float share);
  // The level was won by playing it: the new stars and their coins are held
  // for the win's commit. Returns the coins they pay (0 for a replayed star).
  // Once per scene; later calls return 0.
  int holdWin(PrefStore& prefs, float playSeconds);
  // What the trace and the panels show: the stored stars, with this run's once won.
  std::vector<Objective> current() const;
  // The level played, or -1 outside a story level.
  int level() const { return level_; }
  float par() const;

  static void reflect(Reflector<LevelObjectives>& r);

 protected:
  void start() override;

 private:
  void show();
  int level_ = -1;
  int mask_ = 0;      // stored, plus this run's once won
  int newStars_ = 0;  // earned for the first time by this run
  bool settled_ = false;
  float lowest_ = 1.0f;
};

}  // namespace bt
