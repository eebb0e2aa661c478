#include "app/Bot.h"

#include <cmath>
#include <cstdio>

#include "app/BotExpert.h"
#include "app/BotFrontEnd.h"
#include "app/BotNovice.h"
#include "level/GameManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/log/Log.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Navigation.h"

namespace bt {

namespace {

bool shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }

GameObject* shownObject(const Component* c) { return shown(c) ? &c->gameObject() : nullptr; }

// The first pressable button on a panel (the panels' confirm buttons come first).
Button* firstButton(GameObject& panel) {
  for (Button* b : panel.getComponentsInChildren<Button>()) {
    if (b->isInteractable()) return b;
  }
  return nullptr;
}

Button* rateLater(GameObject& panel) {
  for (Button* b : panel.getComponentsInChildren<Button>()) {
    if (b->gameObject().name() == "RateLater" && b->isInteractable()) return b;
  }
  return nullptr;
}

// The naming card's OK: the names offered are good ones.
Button* namingOk(GameObject& panel) {
  for (Button* b : panel.getComponentsInChildren<Button>()) {
    if (b->gameObject().name() == "NamingOK" && b->isInteractable()) return b;
  }
  return nullptr;
}

// What the bot does about a panel: lose or win the run, press a button, or watch.
enum class PanelMove { Lost, Won, Press, Watch };

struct PanelCase {
  GameObject* (*find)(GameManager&);  // the panel while it is shown, else null
  PanelMove move;
  Button* (*pick)(GameObject&) = nullptr;  // the button a Press presses
};

// As a player reads them, first match wins.
const PanelCase kPanels[] = {
    {[](GameManager& gm) { return shownObject(gm.FailedBox.get()); }, PanelMove::Lost},
    {[](GameManager& gm) { return shownObject(gm.Naming.get()); }, PanelMove::Press, namingOk},
    {[](GameManager& gm) {
       if (GameObject* o = shownObject(gm.SuccessBox.get())) return o;
       return shownObject(gm.ModeBox.get());
     },
     PanelMove::Won},
    // The rating dialog after some wins: "Later" leads on to the success panel.
    {[](GameManager& gm) -> GameObject* {
       return gm.RateBox && gm.RateBox->activeInHierarchy() ? gm.RateBox.get() : nullptr;
     },
     PanelMove::Press, rateLater},
    // A tutorial spot pauses the game under its panel: read it and go on.
    {[](GameManager& gm) -> GameObject* {
       GameObject* panel = gm.TutorialPanel.get();
       return panel && panel->activeInHierarchy() ? panel : nullptr;
     },
     PanelMove::Press, firstButton},
    {[](GameManager& gm) { return shownObject(gm.InfoBox.get()); }, PanelMove::Press, firstButton},
    // The opening flight: nothing to do but watch.
    {[](GameManager& gm) -> GameObject* { return gm.StartScene ? &gm.gameObject() : nullptr; }, PanelMove::Watch},
};

}  // namespace

std::string Bot::after(double now) const {
  char text[48];
  std::snprintf(text, sizeof text, " after %.1f s", now - levelStartedAt_);
  return text;
}

namespace botkit {

Vec3 flat(Vec3 v) {
  v.y = 0.0f;
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0.0f);
}

void pushStick(InputKit& kit, const Vec3& cameraForward, const Vec3& cameraRight, const Vec3& direction) {
  ScriptedInput& in = kit.script();
  if (direction == Vec3(0.0f) || cameraForward == Vec3(0.0f)) {
    in.setAxis("Horizontal", 0.0f);
    in.setAxis("Vertical", 0.0f);
    return;
  }
  in.setAxis("Horizontal", glm::clamp(glm::dot(direction, cameraRight), -1.0f, 1.0f));
  in.setAxis("Vertical", glm::clamp(glm::dot(direction, cameraForward), -1.0f, 1.0f));
}

float lookSpeed(const Camera& camera) {
  const auto* follow = camera.gameObject().getComponent<FollowCamera>();
  return follow ? std::max(0.1f, follow->xSpeed) : 5.0f;
}

void turnView(InputKit& kit, const Camera& camera, float degrees) {
  kit.script().pulseAxis("Mouse X", degrees / lookSpeed(camera));
}

Vec3 nextCorner(World& world, const Vec3& from, const Vec3& to) {
  if (auto* nav = world.service<Navigation>()) {
    const std::vector<Vec3> path = nav->findPath(from, to);
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (glm::length(Vec2(path[i].x - from.x, path[i].z - from.z)) > 0.6f) return path[i];
    }
  }
  return to;
}

}  // namespace botkit

Bot::Bot(World& world, BotSettings settings) : world_(world), settings_(settings) {
  if (settings_.kind == BotKind::Novice) {
    play_ = std::make_unique<BotNovice>(settings_.seed);
  } else {
    play_ = std::make_unique<BotExpert>();
  }
  if (settings_.fromBoot) {
    frontEnd_ = std::make_unique<BotFrontEnd>();
    // A person closes the ads and answers the forms; they do not go by themselves.
    if (auto* local = world_.service<LocalServices>()) local->setAutoDismiss(false);
  }
  systemId_ = world_.addSystem(World::Phase::FrameStart, [this] { frame(); });
  log::info(settings_.kind == BotKind::Novice ? "bot: the novice plays the stored level, seed " + std::to_string(settings_.seed)
                                              : "bot: playing the stored level");
}

Bot::~Bot() { world_.removeSystem(systemId_); }

void Bot::heldByService(LocalServices& services, Vec2 screen, double dt) {
  heldSeconds_ += dt;
  if (frontEnd_ && !result_) frontEnd_->answerService(services, screen, world_.time().unscaledTime + heldSeconds_);
}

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

bool Bot::handlePanels(GameManager& gm, InputKit& kit, UiSystem& ui, double now, double gameNow) {
  for (const PanelCase& c : kPanels) {
    GameObject* panel = c.find(gm);
    if (!panel) continue;
    if (panel != lastPanel_) {
      lastPanel_ = panel;
      panelSince_ = now;
    }
    switch (c.move) {
      case PanelMove::Lost:
        finish(1, "level " + std::to_string(gm.ID) + " was lost" + after(gameNow));
        return true;
      case PanelMove::Won:
        kit.script().releaseAll();
        if (!gm.progressWritten()) return true;
        if (!frontEnd_) {
          finish(0, "level " + std::to_string(gm.ID) + " won" + after(gameNow));
          return true;
        }
        if (!winCounted_) {
          winCounted_ = true;
          ++won_;
          log::info("bot: level " + std::to_string(gm.ID) + " won" + after(gameNow) + ", " + std::to_string(won_) +
                    " in a row");
          if (won_ >= settings_.levels) {
            finish(0, std::to_string(won_) + (won_ == 1 ? " level" : " levels") + " won in a row");
            return true;
          }
        }
        frontEnd_->frame(world_, now + heldSeconds_);  // on to the next level
        return true;
      case PanelMove::Press:
        kit.script().releaseAll();
        if (tapCooldown_ == 0 && now - panelSince_ >= play_->panelReaction()) {
          if (Button* b = c.pick(*panel)) ui.tap(b->gameObject());
          tapCooldown_ = 10;
        }
        return true;
      case PanelMove::Watch:
        return true;
    }
  }
  lastPanel_ = nullptr;
  return false;
}

void Bot::frame() {
  if (result_) return;
  const double now = world_.time().time;
  const double wall = world_.time().unscaledTime;
  auto* kit = world_.service<InputKit>();
  auto* ui = world_.service<UiSystem>();
  GameManager* gm = GameManager::Instance;
  // Each level is timed from its own start (from boot, the first from the boot).
  // (Between two levels the loading scene runs, without a game scene.)
  if (startedAt_ < 0 || (gm && !inLevel_)) {
    startedAt_ = wall;
    levelStartedAt_ = now;
  }
  if (!gm) winCounted_ = false;
  inLevel_ = gm != nullptr;
  if (!kit || !ui) return;
  if (wall - startedAt_ > settings_.timeLimitSeconds) {
    finish(1, "the level took longer than " + std::to_string(int(settings_.timeLimitSeconds)) + " s");
    return;
  }
  if (!gm) {
    // Not in the game scene (yet): from boot, through the menus.
    if (frontEnd_) frontEnd_->frame(world_, wall + heldSeconds_);
    return;
  }
  if (tapCooldown_ > 0) --tapCooldown_;
  // Panels are read by the clock that runs while they pause the game.
  if (handlePanels(*gm, *kit, *ui, wall, now)) return;
  BotTurn turn{world_, *kit, *ui, *gm, now};
  play_->play(turn);
}

}  // namespace bt
