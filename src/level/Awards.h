#pragma once
// Achievements: about thirty goals read from what the store already counts
// (levels won, stars, skins, the daily reward's days, dens, the journal) and
// from a few counters of their own (bites, enemies by kind). Each is earned
// once, as "award_<key>" = 1, and stays earned whatever happens to the counts
// or to the list.
//
// AwardToast checks them a couple of times a second wherever it is placed
// (the game's HUD, the menus) and shows each newly earned one for a few
// seconds at the top of the screen; in a level, not while a panel is up, and
// never over the next goal seen through the camera (nor the rabbit): then it
// goes to the bottom middle, above the hint box when that is down there.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/ScreenBox.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace bt {

namespace awards {

struct Award {
  std::string key;
  std::string title;
  std::string line;  // what it asks
  int goal = 1;
  std::function<int(PrefStore&)> progress;  // towards goal
};

// The awards there are to earn.
const std::vector<Award>& all();
// Awards no longer earned, kept for the stores that earned them before: never
// taken back, each is listed (and counted) where it was earned.
const std::vector<Award>& retired();
// What the awards panel lists for this store: all(), then the retired ones it earned.
std::vector<const Award*> listed(PrefStore& prefs);
std::string key(std::string_view award);
bool earned(PrefStore& prefs, const Award& a);
// "12 / 25", the progress capped at the goal.
std::string progressText(PrefStore& prefs, const Award& a);
int earnedCount(PrefStore& prefs);
// Marks every award whose goal is now reached; returns those newly earned, in list order.
std::vector<const Award*> settle(PrefStore& prefs);

// The counters. A bite is held (it rides on the next write, as the kill that
// mostly follows it); a kill is written at once.
void noteBite(PrefStore& prefs);
void noteKill(PrefStore& prefs, std::string_view model);
// The free-roam den with this name was cleared.
void noteDen(PrefStore& prefs, std::string_view den);
inline constexpr const char* kDens[] = {"MeadowDen", "ForestDen", "HillDen"};

}  // namespace awards

// The first of `places` that overlaps none of `taken` and lies over none of
// `goals` nor `rabbit` (nor within `clearance` of one); failing that, the first
// clear of `taken` and `goals` alone; the first place when none is.
Rect clearPlace(const std::vector<Rect>& places, const std::vector<Vec2>& goals, const std::vector<Vec2>& rabbit,
                const std::vector<Rect>& taken, float clearance);

class AwardToast : public Component {
 public:
  Ref<GameObject> Root;  // shown while a toast is up
  Ref<Text> Title;
  float Seconds = 3.5f;
  float Every = 0.5f;      // seconds between checks
  float Clearance = 24.0f;  // canvas units kept between the strip and a goal or the rabbit
  float BottomGap = 24.0f;  // canvas units between the moved strip and the bottom edge

  // Checks now (tests call it); the toast shows the first new award.
  void check();
  // The line up now ("Achievement: First bite"), "" when nothing.
  const std::string& showing() const { return showing_; }

  static void reflect(Reflector<AwardToast>& r);

 protected:
  void start() override;
  void update() override;
  // After the cameras have moved and the hint box has found its place.
  void lateUpdate() override;

 private:
  bool held() const;
  void next();
  void place();
  // The goals and the character the player steers, in canvas units (y down), those on the screen.
  void keptClear(float canvasScale, const Rect& area, std::vector<Vec2>& goals, std::vector<Vec2>& rabbit) const;
  ScreenBox box_;             // the strip's place from the scene
  Rect last_;                 // where it was placed last, canvas units
  std::deque<std::string> queue_;
  std::string showing_;
  float left_ = 0.0f;
  float wait_ = 0.0f;
};

}  // namespace bt
