#include "missions/FreeRoam.h"

#include <algorithm>
#include <string>

#include "level/Awards.h"
#include "level/GameManager.h"
#include "level/PrefKeys.h"
#include "missions/TriggerScript.h"

namespace bt {

namespace {
constexpr const char* kBestKey = "FreeBest";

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
      .field("Intro", &FreeRoam::Intro);
}

void FreeRoam::start() {
  regrowAt_.assign(Food.size(), 0.0);
  for (const auto& d : Dens) denCount_ += d ? 1 : 0;
  for (const auto& c : Chickens) chickenCount_ += c ? 1 : 0;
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
  Transform* player = gm->Player.get();
  for (std::size_t i = 0; i < Food.size(); ++i) {
    GameObject* spot = Food[i].get();
    if (!spot) continue;
    if (!spot->activeSelf()) {
      if (regrowAt_[i] > 0.0 && now >= regrowAt_[i]) {
        regrowAt_[i] = 0.0;
        spot->setActive(true);
      }
      continue;
    }
    if (!player || !gm->playerControlsLive()) continue;
    Vec3 d = spot->transform().position() - player->position();
    d.y = 0.0f;
    if (glm::length(d) <= ReachDistance) {
      spot->setActive(false);
      regrowAt_[i] = now + double(RegrowSeconds);
      ++foodTaken_;
      showTally();
    }
  }
  count();
}

void FreeRoam::count() {
  int cleared = 0;
  for (const auto& d : Dens) {
    GameObject* den = d.get();
    if (!den) continue;
    if (guardsLeft(*den) == 0) {
      ++cleared;
      awards::noteDen(prefsOf(world()), den->name());
      // The den's marker goes out with its last guard.
      if (den->activeSelf()) den->setActive(false);
    }
  }
  int alive = 0;
  for (const auto& c : Chickens) alive += c ? 1 : 0;
  const int hunted = chickenCount_ - alive;
  if (cleared == densCleared_ && hunted == chickensHunted_) return;
  densCleared_ = cleared;
  chickensHunted_ = hunted;
  showTally();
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
