/*
 * Turns deaths into level events: RemaningEnemies lowers value, and the new count decides whether
 * an enemy joins or the TriggerScript sequence starts. The first update, death or enemy search to
 * arrive loads the level through readLevel, and ready_ keeps that to one time.
 */
#include "missions/QuestGame.h"

#include <string>

#include "level/GameManager.h"
#include "missions/TriggerScript.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

void QuestGame::reflect(Reflector<QuestGame>& r) {
  r.field("LevelID", &QuestGame::LevelID)
      .field("QID", &QuestGame::QID)
      .field("value", &QuestGame::value)
      .op("RemaningEnemies", &QuestGame::RemaningEnemies);
}

void QuestGame::update() {
  if (!ready_) readLevel();
}

void QuestGame::readLevel() {
  // Set even when no record fits, so the warning isn't repeated; value is then 0 and the next
  // death already starts the success sequence.
  ready_ = true;
  if (auto* gm = gameObject().getComponent<GameManager>()) LevelID = gm->ID;
  if (LevelID >= 0 && std::size_t(LevelID) < QID.size()) {
    value = int(QID[std::size_t(LevelID)].Enemies.size());
  } else {
    log::warning("QuestGame has no enemy record for level " + std::to_string(LevelID));
    value = 0;
  }
}

void QuestGame::joinEnemy(int index) {
  if (LevelID < 0 || std::size_t(LevelID) >= QID.size()) return;
  const auto& enemies = QID[std::size_t(LevelID)].Enemies;
  // A negative index becomes a huge unsigned number and is turned away here too.
  if (std::size_t(index) >= enemies.size()) return;
  if (GameObject* e = enemies[std::size_t(index)].get()) e->setActive(true);
}

Transform* QuestGame::nearestEnemy(const Vec3& from) {
  if (!ready_) readLevel();
  if (LevelID < 0 || std::size_t(LevelID) >= QID.size()) return nullptr;
  Transform* best = nullptr;
  float bestDistance = 0.0f;
  for (const Ref<GameObject>& ref : QID[std::size_t(LevelID)].Enemies) {
    GameObject* e = ref.get();
    // Enemies that join later wait switched off; the dead are removed.
    if (!e || e->destroyed() || !e->activeInHierarchy()) continue;
    const float d = glm::distance(e->transform().position(), from);
    if (!best || d < bestDistance) {
      best = &e->transform();
      bestDistance = d;
    }
  }
  return best;
}

void QuestGame::RemaningEnemies() {
  if (!ready_) readLevel();
  value -= 1;
  // Waiting enemies are in the count from the start: with three listed, the second death leaves 1
  // and the joining enemy is that last one.
  if (value == 1) {
    if (LevelID == 3) joinEnemy(2);
    if (LevelID == 8) joinEnemy(1);
  }
  if (value <= 0) {
    if (auto* success = gameObject().getComponent<TriggerScript>()) success->StayinParking();
    return;
  }
  log::info("Remaning Enemies" + std::to_string(value));
}

}  // namespace bt
