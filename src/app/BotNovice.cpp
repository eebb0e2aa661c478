/*
 * Drives the rabbit one frame at a time from delayed sightings. Play stores a new look at the
 * screen, recalls an older one, and from it chooses between the action button, a fight, a walk and
 * a look round. Walking and fighting both end in a stick push and a rate-limited turn of the view;
 * walking also runs the progress watch, which can tap a jump or set a detour. Sightings carry
 * world time and are compared with turn.now, so the two clocks have to agree.
 */
#include "app/BotNovice.h"

#include <cmath>
#include <cstdio>

#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace bt {

namespace {

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Signed degrees from `from` to `to`, both flat; positive turns right (as "Mouse X" does).
float turnDegrees(const Vec3& from, const Vec3& to) {
  // Facing +z with the target towards +x gives +90. The lengths cancel in atan2, so neither vector
  // has to be a unit one.
  return glm::degrees(std::atan2(glm::dot(glm::cross(from, to), kUp), glm::dot(from, to)));
}

Vec3 turned(const Vec3& v, float degrees) {
  return glm::angleAxis(glm::radians(-degrees), kUp) * v;
}

}  // namespace

BotNovice::BotNovice(std::uint32_t seed) : rng_(seed) {}

// Sightings lie oldest first, so the last match is the newest one old enough. Play has to push
// before calling this, since front() needs a non-empty deque.
const Sighting& BotNovice::recalled(double now) const {
  const Sighting* best = &seen_.front();
  for (const Sighting& s : seen_) {
    if (s.t <= now - kNoviceReaction) best = &s;
  }
  return *best;
}

void BotNovice::lookToward(BotTurn& turn, const Vec3& direction) {
  Camera* cam = turn.gm.MainCamera.get();
  if (!cam || direction == Vec3(0.0f)) return;
  const Vec3 camFwd = botkit::flat(cam->transform().forward());
  if (camFwd == Vec3(0.0f)) return;
  // At 1/60 s a frame the cap is 3 degrees. The max keeps it from going negative, which would give
  // clamp a reversed range.
  const float most = kNoviceTurnRate * std::max(float(turn.world.time().deltaTime), 0.0f);
  const float step = glm::clamp(turnDegrees(camFwd, direction), -most, most);
  botkit::turnView(turn.kit, *cam, step);
}

void BotNovice::watchProgress(BotTurn& turn, const Vec3& here, const Vec3& there) {
  // A walking enemy shifts a little each frame, so only a move of more than 4 m from the stored
  // goal restarts the watch.
  if (flatDistance(there, watchedGoal_) > 4.0f) {
    watchedGoal_ = there;
    bestDistance_ = 1e9f;
    lastProgressAt_ = turn.now;
    hops_ = 0;
  }
  const float d = flatDistance(here, there);
  if (d < bestDistance_ - 0.25f) {
    bestDistance_ = d;
    lastProgressAt_ = turn.now;
  }
  // With no gain the first hop comes after 3 s, the second 1.5 s later and the detour 1.5 s after
  // that, because lastProgressAt_ is then set to 1.5 s ago and not to now.
  if (turn.now - lastProgressAt_ > 3.0) {
    if (hops_ < 2) {
      turn.kit.script().tapButton("Jump");
      ++hops_;
    } else {
      // Hopping did not help: try off to one side for a moment, as a person would.
      std::uniform_real_distribution<float> side(60.0f, 120.0f);
      const float a = side(rng_) * (rng_() % 2 ? 1.0f : -1.0f);
      detour_ = turned(botkit::flat(there - here), a);
      detourUntil_ = turn.now + 1.5;
      hops_ = 0;
    }
    lastProgressAt_ = turn.now - 1.5;
  }
}

void BotNovice::walkTo(BotTurn& turn, const Vec3& here, const Vec3& there, bool wayOnly) {
  Camera* cam = turn.gm.MainCamera.get();
  if (!cam) return;
  // Only the way is known: head that way, and see what the map shows on the road.
  const Vec3 aim = wayOnly ? here + botkit::flat(there - here) * 30.0f : there;
  watchProgress(turn, here, there);
  Vec3 want = botkit::flat(botkit::nextCorner(turn.world, here, aim) - here);
  if (turn.now < detourUntil_) want = detour_;
  botkit::pushStick(turn.kit, botkit::flat(cam->transform().forward()), botkit::flat(cam->transform().right()), want);
  lookToward(turn, want);
}

void BotNovice::fight(BotTurn& turn, const Vec3& here, const Vec3& enemy) {
  Camera* cam = turn.gm.MainCamera.get();
  if (!cam) return;
  if (turn.now - aimDrawnAt_ > 1.5) {
    std::uniform_real_distribution<float> error(-kNoviceAimError, kNoviceAimError);
    aimError_ = error(rng_);
    aimDrawnAt_ = turn.now;
  }
  const float d = flatDistance(here, enemy);
  // From 3.6 m down to 2.6 m it creeps closer on the light push below without biting yet.
  if (d > kNoviceBiteRange + 1.0f) {
    walkTo(turn, here, enemy, false);
    return;
  }
  // Close: face it (as well as a person aims) with a light push, and bite.
  const Vec3 aim = turned(botkit::flat(enemy - here), aimError_);
  const Vec3 camFwd = botkit::flat(cam->transform().forward());
  botkit::pushStick(turn.kit, camFwd, botkit::flat(cam->transform().right()), aim * 0.35f);
  lookToward(turn, aim);
  // Judged on the bearing without the aim error. That error is at most 25 degrees, well inside 60,
  // so a view settled on the aim still counts as facing.
  const bool facing = std::abs(turnDegrees(camFwd, botkit::flat(enemy - here))) < 60.0f;
  if (d < kNoviceBiteRange && facing && turn.now - lastBiteAt_ >= 1.0 / kNoviceBitesPerSecond) {
    turn.kit.script().tapButton("Fire1");
    lastBiteAt_ = turn.now;
  }
}

void BotNovice::play(BotTurn& turn) {
  ScriptedInput& in = turn.kit.script();
  Transform* player = turn.gm.Player.get();
  if (!player) return;
  // The trimming below drops the front only while the second sighting is old enough too. With
  // looks at 9.60, 9.68 and 9.75 and now at 10.0, the limit is 9.70: 9.60 goes, and 9.68 stays to
  // be recalled.
  seen_.push_back(lookAtScreen(turn.world, turn.gm));
  while (seen_.size() > 2 && seen_[1].t <= turn.now - kNoviceReaction) seen_.pop_front();
  const Sighting& s = recalled(turn.now);
  const Vec3 here = player->position();

  // The action button, as seen a moment ago: pressed once, then not again for a while.
  if (s.actionOffered) {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    if (turn.now >= actionAgainAt_) {
      // The sighting is old, so the button is looked up afresh and may be gone. The half-second
      // wait starts either way.
      for (Button* b : turn.world.findObjectsOfType<Button>()) {
        if (b->gameObject().name() == "ActionButton" && b->isInteractable()) {
          turn.ui.tap(b->gameObject());
          break;
        }
      }
      actionAgainAt_ = turn.now + 0.5;
    }
    return;
  }

  // The nearest enemy that threatens the rabbit or the family.
  const SeenThing* threat = nullptr;
  float threatDistance = 1e9f;
  for (const SeenThing& e : s.enemies) {
    if (e.wayOnly) continue;
    // An enemy 20 m from the rabbit but 5 m from a family member is a threat, since 5 is under 12.
    // Among threats, the one nearest the rabbit is fought.
    float near = flatDistance(e.at, here);
    for (const SeenThing& f : s.family) {
      if (!f.wayOnly) near = std::min(near, flatDistance(e.at, f.at));
    }
    if (near < kNoviceEngage && flatDistance(e.at, here) < threatDistance) {
      threatDistance = flatDistance(e.at, here);
      threat = &e;
    }
  }
  const char* doing = "looking round";
  Vec3 toward = here;
  if (threat) {
    doing = "fighting";
    toward = threat->at;
    fight(turn, here, threat->at);
  } else if (s.goal) {
    doing = "heading for the star";
    toward = s.goal->at;
    walkTo(turn, here, s.goal->at, s.goal->wayOnly);
  } else if (!s.enemies.empty()) {
    const SeenThing* nearest = &s.enemies.front();
    for (const SeenThing& e : s.enemies) {
      if (flatDistance(e.at, here) < flatDistance(nearest->at, here)) nearest = &e;
    }
    doing = "heading for an enemy's mark";
    toward = nearest->at;
    walkTo(turn, here, nearest->at, nearest->wayOnly);
  } else {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    // The target is set 90 degrees off the current view anew each frame, so the view keeps turning
    // until something is seen.
    if (Camera* cam = turn.gm.MainCamera.get()) lookToward(turn, turned(botkit::flat(cam->transform().forward()), 90.0f));
  }
  if (turn.now - lastReportAt_ >= 10.0) {
    lastReportAt_ = turn.now;
    char line[200];
    std::snprintf(line, sizeof line, "bot: novice at (%.1f, %.1f, %.1f) %s, %.1f m off", here.x, here.y, here.z, doing,
                  flatDistance(here, toward));
    log::info(line);
  }
}

}  // namespace bt
