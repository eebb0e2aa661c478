#include "app/BotFrontEnd.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiSystem.h"

namespace bt {

namespace {

using Shown = std::vector<UiSystem::ShownPanel>;

bool has(const UiSystem::ShownPanel& p, const std::string& button) {
  for (const auto& b : p.buttons) {
    if (b.name == button) return true;
  }
  return false;
}

// The highest numbered "LevelN" button that shows no lock.
std::optional<std::string> highestOpenLevel(World& world, const UiSystem::ShownPanel& p) {
  int best = 0;
  for (const auto& b : p.buttons) {
    if (b.name.rfind("Level", 0) != 0) continue;
    char* end = nullptr;
    const long n = std::strtol(b.name.c_str() + 5, &end, 10);
    if (end == b.name.c_str() + 5 || *end != '\0' || n <= best) continue;
    GameObject* o = world.findObject(b.name);
    const Image* image = o ? o->getComponent<Image>() : nullptr;
    if (image && image->sprite.name != "lock") best = int(n);
  }
  if (best == 0) return std::nullopt;
  return "Level" + std::to_string(best);
}

// What a person presses on the top panel, or nothing.
std::optional<std::string> choose(World& world, const Shown& shown) {
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const UiSystem::ShownPanel& p = *it;
    if (p.buttons.empty()) continue;
    // The daily reward: the day that can be collected, else later.
    if (p.name == "RewardsPanel") {
      for (const auto& b : p.buttons) {
        if (b.name.rfind("Day", 0) == 0) return b.name;
      }
      return std::string("RewardsLater");
    }
    if (auto level = highestOpenLevel(world, p)) return level;
    for (const char* name : {"StoryMode", "PlayButton", "SuccessNext", "RateLater", "InfoOK"}) {
      if (has(p, name)) return std::string(name);
    }
    // A notice with one button (an OK): read and go on.
    if (p.buttons.size() == 1) return p.buttons.front().name;
    return std::nullopt;  // the top panel is one the bot leaves alone
  }
  return std::nullopt;
}

}  // namespace

bool BotFrontEnd::ready(const std::string& what, double now) {
  if (what != looking_) {
    looking_ = what;
    since_ = now;
  }
  return now - since_ >= kFrontEndReaction && now - pressedAt_ >= kFrontEndReaction;
}

void BotFrontEnd::frame(World& world, double now) {
  auto* ui = world.service<UiSystem>();
  if (!ui) return;
  const std::optional<std::string> press = choose(world, ui->shownPanels());
  if (!press) {
    looking_.clear();
    return;
  }
  if (!ready(world.currentScene() + "/" + *press, now)) return;
  GameObject* o = world.findObject(*press);
  if (o && ui->tap(*o)) {
    log::info("bot: pressed " + *press);
    pressedAt_ = now;
  }
}

void BotFrontEnd::answerService(LocalServices& services, Vec2 screen, double now) {
  for (const OverlayItem& item : services.overlay(screen.x, screen.y)) {
    if (item.kind == OverlayItem::Kind::Banner) continue;
    for (const OverlayButton& b : item.buttons) {
      // An ad: its close control, once it works. A form: its first answer.
      const bool pick = item.kind == OverlayItem::Kind::ConsentDialog ? &b == &item.buttons.front() : b.id == "close";
      if (!pick) continue;
      if (!b.enabled) {
        looking_.clear();
        return;
      }
      if (!ready(item.title + "/" + b.id, now)) return;
      services.click(b.rect.x + b.rect.w * 0.5f, b.rect.y + b.rect.h * 0.5f, screen.x, screen.y);
      log::info("bot: pressed \"" + b.label + "\" on \"" + item.title + "\"");
      pressedAt_ = now;
      return;
    }
  }
}

}  // namespace bt
