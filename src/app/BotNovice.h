#pragma once
// The novice bot: it plays by what a person sees (BotSight.h) and at a
// person's pace. It knows enemies, family and goals only from the view and the
// minimap, turns the view only by look input and no faster than
// kNoviceTurnRate, acts on what it saw kNoviceReaction ago, aims off by up to
// kNoviceAimError either way (drawn from its seed), and presses bite no more
// often than kNoviceBitesPerSecond.
//
// What it does: fight an enemy it sees near itself or near its family; else
// head for the goal's star; else for the enemies' marks; else look round.

#include <cstdint>
#include <deque>
#include <random>

#include "app/Bot.h"
#include "app/BotSight.h"

namespace bt {

inline constexpr float kNoviceTurnRate = 180.0f;   // degrees of view a second
inline constexpr double kNoviceReaction = 0.3;     // seconds
inline constexpr float kNoviceAimError = 25.0f;    // degrees, either way
inline constexpr double kNoviceBitesPerSecond = 3.0;
// An enemy this near the rabbit, or its family, is the thing to deal with.
inline constexpr float kNoviceEngage = 12.0f;
// Close enough to bite: the bite's reach, and the little the bite turns to meet it.
inline constexpr float kNoviceBiteRange = 2.6f;

class BotNovice : public BotPlay {
 public:
  explicit BotNovice(std::uint32_t seed);
  void play(BotTurn& turn) override;
  [[nodiscard]] double panelReaction() const override { return kNoviceReaction + 0.4; }

 private:
  // What was seen kNoviceReaction ago (the first sighting until then).
  const Sighting& recalled(double now) const;
  void walkTo(BotTurn& turn, const Vec3& here, const Vec3& there, bool wayOnly);
  void fight(BotTurn& turn, const Vec3& here, const Vec3& enemy);
  // Turns the view toward `direction` (flat) by look input, no faster than a person.
  void lookToward(BotTurn& turn, const Vec3& direction);
  void watchProgress(BotTurn& turn, const Vec3& here, const Vec3& there);

  std::mt19937 rng_;
  std::deque<Sighting> seen_;
  float aimError_ = 0.0f;
  double aimDrawnAt_ = -100.0;
  double lastBiteAt_ = -100.0;
  double actionAgainAt_ = -1.0;
  double lastReportAt_ = -100.0;
  // Progress watch: a novice that stops getting closer hops, then tries another way for a moment.
  Vec3 watchedGoal_{1e9f};
  float bestDistance_ = 1e9f;
  double lastProgressAt_ = 0.0;
  int hops_ = 0;
  double detourUntil_ = -1.0;
  Vec3 detour_{0.0f};
};

}  // namespace bt
