#pragma once
// The expert bot: it knows the level. Its objective is the first active
// checkpoint or home goal, else the nearest enemy (the quest levels are won by
// biting them all), and it walks there along the navigation mesh, biting as
// often as the bite comes back once close to an enemy.

#include "app/Bot.h"

namespace bt {

class BotExpert : public BotPlay {
 public:
  void play(BotTurn& turn) override;

 private:
  void steer(BotTurn& turn, const Vec3& target);

  // Progress watch: a bot that stops getting closer tries a jump.
  double lastProgressAt_ = 0.0;
  float bestDistance_ = 1e9f;
  const void* lastObjective_ = nullptr;
  int cooldown_ = 0;  // frames until the next press
  double lastReportAt_ = -100.0;
};

}  // namespace bt
