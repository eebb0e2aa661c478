#include "app/Bot.h"

#include <cmath>
#include <cstdio>

#include "level/GameManager.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Collider.h"
#include "platform/world/Navigation.h"

namespace bt {

namespace {

bool shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }

// The first pressable button on a panel (the panels' confirm buttons come first).
Button* firstButton(GameObject& panel) {
  for (Button* b : panel.getComponentsInChildren<Button>()) {
    if (b->isInteractable()) return b;
  }
  return nullptr;
}

// The current objective: the first active checkpoint or home goal in the level,
// else the nearest enemy (the quest levels are won by biting them all).
// Checkpoints are trigger volumes and enemies walk by controllers, so both have
// a collider: the world's list of colliders spares a scan of every object.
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

Vec3 flat(Vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0.0f);
}

}  // namespace

Bot::Bot(World& world, BotSettings settings) : world_(world), settings_(settings) {
  systemId_ = world_.addSystem(World::Phase::FrameStart, [this] { frame(); });
  log::info("bot: playing the stored level");
}

Bot::~Bot() { world_.removeSystem(systemId_); }

void Bot::finish(int code, std::string reason) {
  if (result_) return;
  result_ = code;
  reason_ = std::move(reason);
  if (code == 0) {
    log::info("bot: " + reason_);
  } else {
    log::error("bot: " + reason_);
  }
  if (auto* kit = world_.service<InputKit>()) kit->script().releaseAll();
  if (settings_.quitWhenDone) world_.requestQuit();
}

void Bot::steer(const Vec3& target) {
  auto* kit = world_.service<InputKit>();
  GameManager* gm = GameManager::Instance;
  Transform* player = gm ? gm->Player.get() : nullptr;
  Camera* cam = gm ? gm->MainCamera.get() : nullptr;
  if (!kit || !player || !cam) return;
  ScriptedInput& in = kit->script();
  const Vec3 want = flat(target - player->position());
  const Vec3 camFwd = flat(cam->transform().forward());
  const Vec3 camRight = flat(cam->transform().right());
  if (want == Vec3(0.0f) || camFwd == Vec3(0.0f)) {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    return;
  }
  // Stick relative to the camera, as the character turns to the camera's yaw.
  in.setAxis("Horizontal", glm::clamp(glm::dot(want, camRight), -1.0f, 1.0f));
  in.setAxis("Vertical", glm::clamp(glm::dot(want, camFwd), -1.0f, 1.0f));
  // And look where it is going, like a person dragging the view.
  const float err = glm::degrees(std::atan2(glm::dot(glm::cross(camFwd, want), kUp), glm::dot(camFwd, want)));
  float xSpeed = 5.0f;
  if (auto* follow = cam->gameObject().getComponent<FollowCamera>()) xSpeed = std::max(0.1f, follow->xSpeed);
  in.pulseAxis("Mouse X", glm::clamp(err * 0.15f / xSpeed, -1.0f, 1.0f));
}

void Bot::frame() {
  if (result_) return;
  const double now = world_.time().time;
  if (startedAt_ < 0) startedAt_ = now;
  auto* kit = world_.service<InputKit>();
  auto* ui = world_.service<UiSystem>();
  GameManager* gm = GameManager::Instance;
  if (!kit || !ui) return;
  if (world_.time().unscaledTime - startedAt_ > settings_.timeLimitSeconds) {
    finish(1, "the level took longer than " + std::to_string(int(settings_.timeLimitSeconds)) + " s");
    return;
  }
  if (!gm) return;  // not in the game scene (yet)
  ScriptedInput& in = kit->script();
  if (tapCooldown_ > 0) --tapCooldown_;

  if (shown(gm->FailedBox.get())) {
    finish(1, "level " + std::to_string(gm->ID) + " was lost");
    return;
  }
  if (shown(gm->SuccessBox.get()) || shown(gm->ModeBox.get())) {
    in.releaseAll();
    if (gm->progressWritten()) finish(0, "level " + std::to_string(gm->ID) + " won");
    return;
  }
  // The rating dialog after some wins: "Later" leads on to the success panel.
  if (gm->RateBox && gm->RateBox->activeInHierarchy()) {
    in.releaseAll();
    if (tapCooldown_ == 0) {
      for (Button* b : gm->RateBox->getComponentsInChildren<Button>()) {
        if (b->gameObject().name() == "RateLater" && b->isInteractable()) ui->tap(b->gameObject());
      }
      tapCooldown_ = 10;
    }
    return;
  }
  // A tutorial spot pauses the game under its panel: read it and go on.
  if (Canvas* tutorial = gm->TutorialCanvas.get()) {
    Transform* panel = tutorial->transform().child(2);
    if (panel && panel->gameObject().activeInHierarchy()) {
      in.releaseAll();
      if (tapCooldown_ == 0) {
        if (Button* ok = firstButton(panel->gameObject())) ui->tap(ok->gameObject());
        tapCooldown_ = 10;
      }
      return;
    }
  }
  // Panels first, as a player reads them: the info panel's OK.
  if (shown(gm->InfoBox.get())) {
    in.releaseAll();
    if (tapCooldown_ == 0) {
      if (Button* ok = firstButton(gm->InfoBox->gameObject())) ui->tap(ok->gameObject());
      tapCooldown_ = 10;
    }
    return;
  }
  if (gm->StartScene) return;  // the opening flight: nothing to do but watch

  Transform* player = gm->Player.get();
  bool fighting = false;
  GameObject* goal = player ? objective(world_, player->position(), fighting) : nullptr;
  if (!goal || !player) {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    return;
  }
  // The checkpoint's action button shows while the rabbit stands in it.
  for (Button* b : world_.findObjectsOfType<Button>()) {
    if (b->gameObject().name() == "ActionButton" && b->isInteractable() && tapCooldown_ == 0) {
      in.setAxis("Horizontal", 0.0f);
      in.setAxis("Vertical", 0.0f);
      ui->tap(b->gameObject());
      tapCooldown_ = 30;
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
  Vec3 next = there;
  if (auto* nav = world_.service<Navigation>()) {
    const std::vector<Vec3> path = nav->findPath(here, there);
    // The first corner further than a step away.
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (glm::length(Vec2(path[i].x - here.x, path[i].z - here.z)) > 0.6f) {
        next = path[i];
        break;
      }
    }
  }
  steer(next);
  // Close to an enemy: bite, as often as the bite comes back.
  if (fighting && distance < 3.2f && tapCooldown_ == 0) {
    in.tapButton("Fire1");
    tapCooldown_ = 20;
    lastProgressAt_ = now;
  }
  if (now - lastReportAt_ >= 10.0) {
    lastReportAt_ = now;
    char line[200];
    std::snprintf(line, sizeof line, "bot: at (%.1f, %.1f, %.1f) heading for '%s' at height %.1f, %.1f m away", here.x, here.y, here.z,
                  goal->name().c_str(), there.y, distance);
    log::info(line);
  }
  // Stuck against something for a while: hop.
  if (now - lastProgressAt_ > 3.0) {
    in.tapButton("Jump");
    lastProgressAt_ = now - 2.0;
  }
}

}  // namespace bt
