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
// store is not open); a failed link shows each time. At close, while the
// store's last write waits for another program's lock, the closing notice stays.
class PlayerNotices {
 public:
  // A failed save is kept and tried again by the next save and by the closing write.
  static constexpr const char* kSaveFailed =
      "Progress not saved yet. The game tries again at each save and on closing.";
  // The stored file could not be read: it is left alone, and nothing of this run reaches it.
  static constexpr const char* kNotSavedThisRun = "Saved progress could not be opened. This run will not be saved.";
  static constexpr const char* kSavingAtClose = "Saving your progress before closing...";
  static constexpr double kShowSeconds = 5.0;

  // The notice to show at `now` (seconds of any steady clock); empty for none.
  std::string update(World& world, double now);
  // From now on only the closing notice shows.
  void showClosing() { closing_ = true; }

 private:
  bool saveNoticeGiven_ = false;
  bool closing_ = false;
  std::string text_;
  double until_ = 0.0;
};

// Draws the player notices over everything else (windowed runs); the notices
// are also the world's PlayerNotices service, for the closing notice.
void addPlayerNotices(SceneRenderer& view);

}  // namespace bt
