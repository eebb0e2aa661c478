#pragma once
// The bot's way through the front end, as a person goes: the consent form
// (agreed to), the daily reward (collected), the main menu's Play, story
// mode, the highest open level on the list (the one without a lock), and,
// after a win, the success panel's next level. A full-screen ad is closed
// through its close control once that is up; nothing else on it is pressed.
//
// Each panel is pressed once it has been up for a person's moment, one press
// per look.

#include <string>

#include "platform/core/Math.h"

namespace bt {

class World;
class LocalServices;

// How long a person takes to read a panel and press.
inline constexpr double kFrontEndReaction = 0.7;

class BotFrontEnd {
 public:
  // Presses what the shown panels offer; `now` runs while the game is held.
  void frame(World& world, double now);
  // While a service's form or ad holds the game.
  void answerService(LocalServices& services, Vec2 screen, double now);

 private:
  bool ready(const std::string& what, double now);

  std::string looking_;  // what the bot is reading, and since when
  double since_ = 0.0;
  double pressedAt_ = -100.0;
};

}  // namespace bt
