#pragma once
// Draws what the local ad and consent services put on screen: test banners
// and the full-screen test ad or consent dialog with its buttons; and the
// game's own short notices to the player (progress that could not be saved,
// a link that could not be opened).

#include <string>

namespace bt {
class SceneRenderer;
class LocalServices;
class World;

void addServiceOverlay(SceneRenderer& view, LocalServices& services);

// Decides the notice on screen from the world's preference store and link
// opener. The save notice comes once a run, when a save first fails (or the
// store cannot persist at all); a failed link shows each time.
class PlayerNotices {
 public:
  static constexpr const char* kSaveFailed =
      "Your progress could not be saved. The game keeps it and tries again.";
  static constexpr double kShowSeconds = 5.0;

  // The notice to show at `now` (seconds of any steady clock); empty for none.
  std::string update(World& world, double now);

 private:
  bool saveNoticeGiven_ = false;
  std::string text_;
  double until_ = 0.0;
};

// Draws the player notices over everything else (windowed runs).
void addPlayerNotices(SceneRenderer& view);

}  // namespace bt
