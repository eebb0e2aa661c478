#include "app/BotExpert.h"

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
#include "platform/world/Collider.h"

namespace bt {

namespace {

// The current objective: the first active checkpoint or home goal in the level,
// else the nearest enemy. Checkpoints are trigger volumes and enemies walk by
// controllers, so both have a collider: the world's list of colliders spares a
// scan of every object.
GameObject* objective(World& world, const Vec3& from, bool& isEnemy) {
  isEnemy = false;
  const std::vector<Collider*> colliders = world.findObjectsOfType<Collider>(true);
  for (Collider* c : colliders) {
    GameObject* o = &c->gameObject();
    if (o->activeInHierarchy() && o->compareTag("Checkpoint")) return o;
  }
  GameObject* nearest = nullptr;
  float best = 1e9f;
  for (Collider* c : colliders) {
    GameObject* o = &c->gameObject();
    if (!o->activeInHierarchy() || !o->compareTag("Enemy")) continue;
    const float d = glm::distance(o->transform().position(), from);
    if (d < best) {
      best = d;
      nearest = o;
    }
  }
  isEnemy = nearest != nullptr;
  return nearest;
}

}  // namespace

void BotExpert::steer(BotTurn& turn, const Vec3& target) {
  Transform* player = turn.gm.Player.get();
  Camera* cam = turn.gm.MainCamera.get();
  if (!player || !cam) return;
  const Vec3 want = botkit::flat(target - player->position());
  const Vec3 camFwd = botkit::flat(cam->transform().forward());
  botkit::pushStick(turn.kit, camFwd, botkit::flat(cam->transform().right()), want);
  if (want == Vec3(0.0f) || camFwd == Vec3(0.0f)) return;
  // And look where it is going, like a person dragging the view.
  const float err = glm::degrees(std::atan2(glm::dot(glm::cross(camFwd, want), kUp), glm::dot(camFwd, want)));
  // A part of the way each frame, at most one unit of look.
  const float most = botkit::lookSpeed(*cam);
  botkit::turnView(turn.kit, *cam, glm::clamp(err * 0.15f, -most, most));
}

void BotExpert::play(BotTurn& turn) {
  ScriptedInput& in = turn.kit.script();
  const double now = turn.now;
  if (cooldown_ > 0) --cooldown_;
  Transform* player = turn.gm.Player.get();
  bool fighting = false;
  GameObject* goal = player ? objective(turn.world, player->position(), fighting) : nullptr;
  if (!goal || !player) {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    return;
  }
  // The checkpoint's action button shows while the rabbit stands in it.
  for (Button* b : turn.world.findObjectsOfType<Button>()) {
    if (b->gameObject().name() == "ActionButton" && b->isInteractable() && cooldown_ == 0) {
      in.setAxis("Horizontal", 0.0f);
      in.setAxis("Vertical", 0.0f);
      turn.ui.tap(b->gameObject());
      cooldown_ = 30;
      return;
    }
  }
  const Vec3 here = player->position();
  const Vec3 there = goal->transform().position();
  const float distance = glm::length(Vec2(there.x - here.x, there.z - here.z));
  if (goal != lastObjective_) {
    lastObjective_ = goal;
    bestDistance_ = 1e9f;
    lastProgressAt_ = now;
  }
  if (distance < bestDistance_ - 0.25f) {
    bestDistance_ = distance;
    lastProgressAt_ = now;
  }
  steer(turn, botkit::nextCorner(turn.world, here, there));
  // Close to an enemy: bite, as often as the bite comes back.
  if (fighting && distance < 3.2f && cooldown_ == 0) {
    in.tapButton("Fire1");
    cooldown_ = 20;
    lastProgressAt_ = now;
  }
  if (now - lastReportAt_ >= 10.0) {
    lastReportAt_ = now;
    char line[200];
    std::snprintf(line, sizeof line, "bot: at (%.1f, %.1f, %.1f) heading for '%s' at height %.1f, %.1f m away", here.x,
                  here.y, here.z, goal->name().c_str(), there.y, distance);
    log::info(line);
  }
  // Stuck against something for a while: hop.
  if (now - lastProgressAt_ > 3.0) {
    in.tapButton("Jump");
    lastProgressAt_ = now - 2.0;
  }
}

}  // namespace bt
