#pragma once
// What the local services put on the screen, as plain data for the renderer,
// and the one modal layer they share: a full-screen test ad or a consent
// dialog. Only one modal is up at a time; while it is, the game behind it must
// get no input and not advance (LocalServices::blocksGame).
//
// Coordinates are screen pixels, origin top-left.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bt {

struct OverlayRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && py >= y && px <= x + w && py <= y + h; }
};

struct OverlayButton {
  std::string id;     // what press() takes: "close", "consent", "doNotConsent"
  std::string label;  // what the button reads
  OverlayRect rect;
  bool enabled = true;
};

struct OverlayItem {
  enum class Kind { Banner, FullScreenAd, ConsentDialog };
  Kind kind = Kind::Banner;
  std::string title;   // e.g. "TEST AD - Interstitial"
  std::string detail;  // ad unit, or the dialog's text
  OverlayRect rect;
  float countdown = 0.0f;  // full-screen ads: seconds left before the close button works (or, skippable, pays)
  bool skippable = false;  // closing before the countdown ends is allowed, and forfeits the reward
  std::vector<OverlayButton> buttons;
};

class ServiceScreen {
 public:
  struct Modal {
    OverlayItem::Kind kind = OverlayItem::Kind::FullScreenAd;
    std::string title;
    std::string detail;
    double countdownSeconds = 0.0;  // full-screen ads
    bool closeBeforeEnd = false;    // rewarded ads may be skipped (without the reward)
    // Dialog buttons as (id, label); a full-screen ad has one "close" button.
    std::vector<std::pair<std::string, std::string>> buttons;
    std::function<void()> onWatched;  // once, when the countdown reaches its end
    std::function<void(const std::string& button, bool watched)> onClosed;
  };

  // False (nothing changes) when another modal is up.
  bool showModal(Modal modal);
  bool hasModal() const { return modal_.has_value(); }
  std::optional<OverlayItem::Kind> modalKind() const;

  // Runs the countdown; with auto-dismiss, closes ads at their end and answers
  // dialogs with their first button after `autoAnswerSeconds`.
  void advance(double seconds);
  void setAutoDismiss(bool on, double autoAnswerSeconds);

  // Presses a button of the modal by id. False when there is none or it is not enabled yet.
  bool press(std::string_view buttonId);
  // The phone's back button: closes a full-screen ad as its close control does,
  // once that works. False before, and always on a dialog.
  bool back();
  // A click at a screen point (the app routes mouse clicks here). True when it hit a modal button.
  bool click(float x, float y, float screenW, float screenH);

  // The modal as drawable data (none when no modal is up).
  std::optional<OverlayItem> modalItem(float screenW, float screenH) const;
  // Screen pixels per unit of the 1280 x 720 reference the modal is laid out in.
  static float layoutScale(float screenW, float screenH);

 private:
  struct Up {
    Modal modal;
    double elapsed = 0.0;
    bool watched = false;
  };
  bool closeEnabled(const Up& up) const;
  std::optional<Up> modal_;
  bool autoDismiss_ = false;
  double autoAnswerSeconds_ = 1.0;
};

}  // namespace bt
