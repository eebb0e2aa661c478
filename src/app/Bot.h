#pragma once
// The test bot: plays the stored level as a player would, through the input
// kit (joystick axes, look, buttons) and the panels' buttons only, walking to
// each objective along the navigation mesh.
//
// It ends the run when the level is won (the win written to the store), lost,
// or taking too long, and says which.

#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace bt {

class World;

struct BotSettings {
  double timeLimitSeconds = 300.0;  // game time
  bool quitWhenDone = true;
};

class Bot {
 public:
  Bot(World& world, BotSettings settings = {});
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Set once the run is decided: 0 won, 1 lost or timed out.
  std::optional<int> result() const { return result_; }
  const std::string& reason() const { return reason_; }

 private:
  void frame();
  void finish(int code, std::string reason);
  void steer(const Vec3& target);

  World& world_;
  BotSettings settings_;
  int systemId_ = 0;
  std::optional<int> result_;
  std::string reason_;
  double startedAt_ = -1.0;
  // Progress watch: a bot that stops getting closer tries a jump, then a new path.
  Vec3 lastPos_{0.0f};
  double lastProgressAt_ = 0.0;
  float bestDistance_ = 1e9f;
  const void* lastObjective_ = nullptr;
  int tapCooldown_ = 0;
  double lastReportAt_ = -100.0;
};

}  // namespace bt
