#pragma once
// The game test world with the creature components, and the scene pieces the
// creature tests share: a target on the player's side and a plain enemy.

#include "creatures/Register.h"
#include "platform/world/Animation.h"
#include "player/PlayerTestSupport.h"

namespace bt::test {

struct CreatureWorldTest : GameWorldTest {
  CreatureWorldTest() { registerCreatureComponents(types); }

  void reload(const std::string& objects) {
    world.reset();
    kit.reset();
    services.reset();
    load(objects);
  }
  Vec3 at(const std::string& name) const { return object(name).transform().position(); }
};

// A character on the player's side: a 2 m capsule (radius 0.5) standing at `feet`.
inline std::string sideObject(const std::string& name, const std::string& tag, Vec3 feet, float health = 100.0f) {
  return R"({ "id": ")" + name + R"(", "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" +
         vec(feet) + R"(, "components": [
      { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
      { "type": "PlayerHealthBehaviour", "fields": { "health": )" + std::to_string(health) + R"( } } ] })";
}

// A walker's capsule (as the levels' creatures have): a creature walks only through one.
inline const char* kWalkerCapsule =
    R"({ "type": "CharacterController", "fields": { "center": [0, 0.6, 0], "radius": 0.5, "height": 1.2 } },)";

// An enemy at `feet` facing +Z, with its clips on the scorpion model. `find`
// and `attack` add fields to PlayerFind and EnemyAttack (each starting with a comma).
inline std::string enemyObject(const std::string& name, Vec3 feet, const std::string& find = "",
                               const std::string& attack = "", const std::string& extra = "") {
  return R"({ "id": ")" + name + R"(", "name": ")" + name + R"(", "tag": "Enemy", "position": )" + vec(feet) +
         R"(, "components": [
      { "type": "AudioSource", "fields": { "playOnAwake": false } },
      { "type": "EnemyAnimations", "fields": { "mainModel": ")" + name + R"(_model", "idle": "idle", "walk": "walk",
        "run": "run", "die": "die", "attack": "attack" } },
      )" + extra + R"(
      { "type": "PlayerFind", "fields": { "Player": "Player", "mainModel": ")" + name + R"(_model" )" + find + R"( } },
      { "type": "EnemyAttack", "fields": { "mainModel": ")" + name + R"(_model", "attackDamage": 10 )" + attack +
         R"( } } ],
    "children": [ { "id": ")" + name + R"(_model", "name": ")" + name + R"(Model", "scale": 4, "components": [
      { "type": "Model", "fields": { "model": "scorpion" } },
      { "type": "Animation", "fields": { "clip": "idle" } } ] } ] })";
}

}  // namespace bt::test
