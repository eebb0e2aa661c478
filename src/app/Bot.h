#pragma once
// The test bots: they play the stored level as a player would, through the
// input kit (joystick axes, look, buttons) and the panels' buttons only.
//
// The expert knows where every objective is and walks to it along the
// navigation mesh. The novice plays by what a person sees (BotNovice.h).
// Both read the level's panels the same way (a table of them in Bot.cpp).
//
// A run ends when the level is won (the win written to the store), lost, or
// taking too long, and says which.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace bt {

class World;
class Camera;
class GameManager;
class InputKit;
class UiSystem;

enum class BotKind { Expert, Novice };

struct BotSettings {
  double timeLimitSeconds = 300.0;  // game time
  bool quitWhenDone = true;
  BotKind kind = BotKind::Expert;
  std::uint32_t seed = 1;  // the novice's errors and delays
  // From boot: the bot also goes through the front end, and the run ends
  // after this many levels won in a row (else after the stored level's win).
  bool fromBoot = false;
  int levels = 1;
};

// What a bot's play step gets each frame of play (no panel up).
struct BotTurn {
  World& world;
  InputKit& kit;
  UiSystem& ui;
  GameManager& gm;
  double now;  // game time
};

// How a bot plays the level between panels.
class BotPlay {
 public:
  virtual ~BotPlay() = default;
  virtual void play(BotTurn& turn) = 0;
  // How long a panel must have been up before the bot presses it.
  [[nodiscard]] virtual double panelReaction() const { return 0.0; }
};

class BotFrontEnd;
class LocalServices;

class Bot {
 public:
  Bot(World& world, BotSettings settings = {});
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Set once the run is decided: 0 won, 1 lost or timed out.
  std::optional<int> result() const { return result_; }
  const std::string& reason() const { return reason_; }

  // While a service's form or ad holds the game (the world does not step):
  // from boot, the bot answers it as a person would. `dt`: the frame's seconds.
  void heldByService(LocalServices& services, Vec2 screen, double dt);

 private:
  void frame();
  void finish(int code, std::string reason);
  // " after N s" of play since the scene began.
  [[nodiscard]] std::string after(double now) const;
  // True while a panel holds the game: it is read and pressed here.
  // `now` runs while panels pause the game; `gameNow` is game time.
  bool handlePanels(GameManager& gm, InputKit& kit, UiSystem& ui, double now, double gameNow);

  World& world_;
  BotSettings settings_;
  std::unique_ptr<BotPlay> play_;
  std::unique_ptr<BotFrontEnd> frontEnd_;
  int won_ = 0;                       // levels won in a row (from boot)
  bool winCounted_ = false;           // this game scene's win
  double heldSeconds_ = 0.0;          // time held by services, added to the front end's clock
  int systemId_ = 0;
  std::optional<int> result_;
  std::string reason_;
  double startedAt_ = -1.0;      // wall time the level began (the time limit's)
  double levelStartedAt_ = 0.0;  // game time the level began
  bool inLevel_ = false;
  int tapCooldown_ = 0;
  const void* lastPanel_ = nullptr;
  double panelSince_ = 0.0;
};

// Shared by both bots.
namespace botkit {
// The stick toward `direction` (flat), relative to the camera as the character
// turns to the camera's yaw.
void pushStick(InputKit& kit, const Vec3& cameraForward, const Vec3& cameraRight, const Vec3& direction);
[[nodiscard]] Vec3 flat(Vec3 v);
// Degrees the view turns for one unit of "Mouse X".
[[nodiscard]] float lookSpeed(const Camera& camera);
// Turns the view `degrees` this frame (positive right) by a "Mouse X" pulse,
// as the camera's look speed converts it.
void turnView(InputKit& kit, const Camera& camera, float degrees);
// The next corner of the navigation path from `from` to `to` further than a step away, or `to`.
[[nodiscard]] Vec3 nextCorner(World& world, const Vec3& from, const Vec3& to);
}  // namespace botkit

}  // namespace bt
