#pragma once
// Level 9 crowded: `count` scorpions placed round the player on the first frame
// of the level, every one chasing from wherever it stands, none able to hurt.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/Game.h"
#include "creatures/EnemyAttack.h"
#include "creatures/PlayerFind.h"
#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace bt::bench {

// Rings 4 m apart from 6 m out, as evenly spread as the count allows.
inline bool placeCrowd(World& world, int count) {
  const auto& players = world.objectsWithTag("Player");
  auto blueprint = world.prefab("prefabs/creatures/scorpion.json");
  if (players.empty() || !blueprint) return false;
  Transform& player = players.front()->transform();
  const Vec3 centre = player.position();
  int placed = 0;
  for (int ring = 0; placed < count; ++ring) {
    const float radius = 6.0f + 4.0f * float(ring);
    const int onRing = std::max(1, int(2.0f * 3.14159265f * radius / 3.0f));
    for (int k = 0; k < onRing && placed < count; ++k, ++placed) {
      const float a = 6.2831853f * (float(k) + 0.5f * float(ring % 2)) / float(onRing);
      const Vec3 at = centre + Vec3(radius * std::cos(a), 1.0f, radius * std::sin(a));
      GameObject* o = world.instantiate(*blueprint, at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
      if (!o) return false;
      if (auto* find = o->getComponent<PlayerFind>()) {
        find->Player = player.ref();
        find->DetectDistance = 100000;
        find->MaxDist = 100000;
      }
      if (auto* attack = o->getComponent<EnemyAttack>()) attack->attackDamage = 0;
    }
  }
  return true;
}

// A frame hook that places the crowd once the level has put its player at the level's spawn (the scene
// loads it at free roam's start, and the level's start moves it a frame later).
inline std::function<void(long)> crowdHook(Game& game, int count) {
  return [&game, count, done = count <= 0, seen = 0](long) mutable {
    if (done || !GameManager::Instance || game.world().objectsWithTag("Player").empty()) return;
    if (++seen > 2) done = placeCrowd(game.world(), count);
  };
}

}  // namespace bt::bench
