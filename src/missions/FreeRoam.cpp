/*
 * Runs free play's tally of cleared dens, caught chickens and eaten food, and keeps the best score
 * in the store. start sets up one regrow time per food spot and one home per chicken, matched by
 * index. Each update brings back due chickens, then handles food, then lets count compare the dens
 * and chickens with the last totals. Clearing all the dens starts the success sequence once.
 */
#include "missions/FreeRoam.h"

#include <algorithm>
#include <string>

#include "level/Awards.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/QuestGame.h"
#include "missions/TriggerScript.h"

namespace bt {

namespace {
constexpr const char* kBestKey = "FreeBest";

// Looks at direct children only, and leaves out guards already destroyed but still attached, so a
// den clears without waiting for their removal.
int guardsLeft(GameObject& den) {
  int n = 0;
  for (Transform* child : den.transform().children()) {
    const GameObject& g = child->gameObject();
    if (g.compareTag("Enemy") && !g.destroyed()) ++n;
  }
  return n;
}
}  // namespace

void FreeRoam::reflect(Reflector<FreeRoam>& r) {
  r.field("Dens", &FreeRoam::Dens)
      .field("Chickens", &FreeRoam::Chickens)
      .field("Food", &FreeRoam::Food)
      .field("RegrowSeconds", &FreeRoam::RegrowSeconds)
      .field("ReachDistance", &FreeRoam::ReachDistance)
      .field("TallyText", &FreeRoam::TallyText)
      .field("Intro", &FreeRoam::Intro)
      .field("ChickenBackSeconds", &FreeRoam::ChickenBackSeconds)
      .field("ChickenPrefab", &FreeRoam::ChickenPrefab);
}

void FreeRoam::start() {
  // Zero means no regrowth is due.
  regrowAt_.assign(Food.size(), 0.0);
  for (const auto& d : Dens) denCount_ += d ? 1 : 0;
  for (const auto& c : Chickens) {
    chickenCount_ += c ? 1 : 0;
    ChickenHome home;
    if (const GameObject* chicken = c.get()) {
      home = {chicken->transform().position(), chicken->transform().rotation(), chicken->transform().parent(), true, 0.0};
    }
    // Pushed even for a missing chicken, so homes and Chickens keep the same indexes.
    chickenHomes_.push_back(home);
  }
  // Read before any tally is shown, or showTally could store a lower score over the record.
  best_ = prefsOf(world()).getInt(kBestKey);
  count();
}

void FreeRoam::update() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  // The intro opens free play, over the first flight: its end starts the flight
  // again, and that flight alone leads to the info panel, so both come once.
  if (Intro && !introDone_ && gm->StartScene) {
    introDone_ = true;
    gm->OnFiestCamera();
  }
  const double now = world().time().time;
  bringChickensBack(now);
  Transform* player = gm->Player.get();
  for (std::size_t i = 0; i < Food.size(); ++i) {
    GameObject* spot = Food[i].get();
    if (!spot) continue;
    if (!spot->activeSelf()) {
      // A spot that is off with no time set was not eaten here, so it stays off.
      if (regrowAt_[i] > 0.0 && now >= regrowAt_[i]) {
        regrowAt_[i] = 0.0;
        spot->setActive(true);
      }
      continue;
    }
    // Regrowth above goes on while the controls are off; only eating waits for them.
    if (!player || !gm->playerControlsLive()) continue;
    Vec3 d = spot->transform().position() - player->position();
    d.y = 0.0f;
    if (glm::length(d) <= ReachDistance) {
      spot->setActive(false);
      regrowAt_[i] = now + double(RegrowSeconds);
      ++foodTaken_;
      // count redraws only for dens and chickens, so food updates the line itself.
      showTally();
    }
  }
  count();
}

void FreeRoam::bringChickensBack(double now) {
  for (std::size_t i = 0; i < Chickens.size() && i < chickenHomes_.size(); ++i) {
    ChickenHome& home = chickenHomes_[i];
    // Due only when the catch has been counted, the slot is still empty and a set time has been
    // reached.
    if (home.alive || Chickens[i] || now < home.backAt || home.backAt <= 0.0) continue;
    const auto prefab = world().prefab(ChickenPrefab);
    if (!prefab) {
      home.backAt = 0.0;  // logged once by the loader; never again
      continue;
    }
    GameObject* chicken = world().instantiate(*prefab, home.position, home.rotation, home.parent);
    // backAt is left set, so the next update tries again.
    if (!chicken) continue;
    Chickens[i] = chicken->ref();
    home.alive = true;
    // One more to catch: the quest must not take its catch for the end of free play.
    if (GameManager* gm = GameManager::Instance) {
      if (auto* quest = gm->gameObject().getComponent<QuestGame>()) {
        quest->value += 1;
        if (quest->LevelID >= 0 && std::size_t(quest->LevelID) < quest->QID.size()) {
          quest->QID[std::size_t(quest->LevelID)].Enemies.push_back(Chickens[i]);
        }
      }
    }
  }
}

void FreeRoam::count() {
  int cleared = 0;
  for (const auto& d : Dens) {
    GameObject* den = d.get();
    if (!den) continue;
    // A den that never had guards counts as cleared too.
    if (guardsLeft(*den) == 0) {
      ++cleared;
      awards::noteDen(prefsOf(world()), den->name());
      // The den's marker goes out with its last guard.
      if (den->activeSelf()) den->setActive(false);
    }
  }
  // Caught ones are counted as they go, as they come back to be caught again.
  const double now = world().time().time;
  for (std::size_t i = 0; i < Chickens.size() && i < chickenHomes_.size(); ++i) {
    ChickenHome& home = chickenHomes_[i];
    // Clearing alive makes each catch count once. With ChickenBackSeconds 60, one noticed at 100 s
    // is due at 160 s, and the catches can pass the chicken total, such as 7/5.
    if (home.alive && !Chickens[i]) {
      home.alive = false;
      home.backAt = now + double(ChickenBackSeconds);
      ++chickensCaught_;
    }
  }
  const int hunted = chickensCaught_;
  if (cleared == densCleared_ && hunted == chickensHunted_) return;
  densCleared_ = cleared;
  chickensHunted_ = hunted;
  showTally();
  // Without the denCount_ test, a scene with no dens could win, 0 equalling 0.
  if (!won_ && denCount_ > 0 && densCleared_ == denCount_) {
    won_ = true;
    if (GameManager* gm = GameManager::Instance) {
      if (auto* success = gm->gameObject().getComponent<TriggerScript>()) success->StayinParking();
    }
  }
}

void FreeRoam::showTally() {
  if (score() > best_) {
    best_ = score();
    prefsOf(world()).setInt(kBestKey, best_);
  }
  if (Text* t = TallyText.get()) {
    t->text = "Dens " + std::to_string(densCleared_) + "/" + std::to_string(denCount_) + "   Chickens " +
              std::to_string(chickensHunted_) + "/" + std::to_string(chickenCount_) + "   Food " +
              std::to_string(foodTaken_) + "   Best " + std::to_string(best_);
  }
}

}  // namespace bt
