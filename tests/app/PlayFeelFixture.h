#pragma once
// A person at the controls: the real game scene in a real (offscreen) window,
// driven only by SDL device events, and judged in screen space through the
// matrix each frame was drawn with, so a mirrored view cannot pass.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "device/DesktopWindow.h"
#include "device/KeepDrivers.h"
#include "level/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputKit.h"
#include "platform/input/OnScreenControls.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

namespace bt {


inline std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

// Screen pixels (top-left origin) and depth of a world point in a drawn frame.
struct OnScreen {
  glm::vec2 px;
  float depth;
};
inline OnScreen project(const glm::mat4& viewProj, glm::ivec2 viewport, const glm::vec3& p) {
  const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
  const glm::vec2 ndc = glm::vec2(c) / c.w;
  return {{(ndc.x * 0.5f + 0.5f) * float(viewport.x), (0.5f - ndc.y * 0.5f) * float(viewport.y)}, c.w};
}

// One step of the person's script: called every frame until it answers true.
using Step = std::function<bool()>;

class PlayFeel : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The offscreen window never has focus; pads must still be heard.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    keepGlDriversLoaded();
    open("MainScene", {{"Level", 0}});
  }

  // A new run of `scene`, the store holding just `keys`.
  void open(const std::string& scene, const std::vector<std::pair<std::string, int>>& keys) {
    {
      auto store = SqlitePrefStore::open(dir.path());
      store->deleteAll();
      for (const auto& [k, v] : keys) store->setInt(k, v);
    }
    Options o;
    o.scene = scene;
    o.dataDir = dir.path().string();
    o.uncapped = true;
    o.frames = 20000;  // a safety net; the script ends the run
    o.traceFile = (dir.path() / "trace.jsonl").string();
    game = std::make_unique<Game>(o, assets());
  }

  // Runs the game with the script; every step must finish before the run ends.
  void play(std::vector<Step> steps) {
    std::size_t next = 0;
    game->setFrameHook([&](long) {
      while (next < steps.size() && steps[next]()) ++next;
      if (next == steps.size()) game->world().requestQuit();
    });
    ASSERT_EQ(game->run(), 0);
    EXPECT_EQ(next, steps.size()) << "the script stopped at step " << next;
  }

  // ---- the person's hands ----
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = windowId();
    SDL_PushEvent(&e);
  }
  // Down and up before the next frame: shorter than a frame.
  void tap(SDL_Scancode sc) {
    key(sc, true);
    key(sc, false);
  }
  void mouseMove(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = 640;
    e.motion.y = 360;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
  }
  void mouseTo(glm::vec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = int(at.x);
    e.motion.y = int(at.y);
    SDL_PushEvent(&e);
  }
  void mouseButton(bool down, glm::vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    SDL_PushEvent(&e);
  }
  void click(glm::vec2 at) {
    mouseTo(at);
    mouseButton(true, at);
    mouseButton(false, at);
  }
  void finger(Uint32 type, glm::vec2 px) {
    const glm::ivec2 size = game->window()->drawableSize();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = px.x / float(size.x);
    e.tfinger.y = px.y / float(size.y);
    SDL_PushEvent(&e);
  }
  // One finger event, and the mouse event SDL makes from it, tagged as a touch's.
  void touch(Uint32 type, SDL_FingerID id, glm::vec2 px) {
    const glm::ivec2 size = game->window()->drawableSize();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / float(size.x);
    e.tfinger.y = px.y / float(size.y);
    SDL_PushEvent(&e);
    SDL_Event m{};
    if (type == SDL_FINGERMOTION) {
      m.type = SDL_MOUSEMOTION;
      m.motion.which = SDL_TOUCH_MOUSEID;
      m.motion.windowID = windowId();
      m.motion.x = int(px.x);
      m.motion.y = int(px.y);
    } else {
      m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      m.button.which = SDL_TOUCH_MOUSEID;
      m.button.windowID = windowId();
      m.button.button = SDL_BUTTON_LEFT;
      m.button.state = type == SDL_FINGERDOWN ? SDL_PRESSED : SDL_RELEASED;
      m.button.x = int(px.x);
      m.button.y = int(px.y);
    }
    SDL_PushEvent(&m);
  }
  Uint32 windowId() { return game->window() ? SDL_GetWindowID(game->window()->sdlWindow()) : 0; }

  // ---- what the person sees ----
  GameManager* gm() { return GameManager::Instance; }
  glm::vec3 player() { return gm()->Player.get()->position(); }
  glm::mat4 drawn() { return game->drawnViewProjection().value_or(glm::mat4(1.0f)); }
  OnScreen seen(const glm::vec3& p) { return project(drawn(), game->drawnViewport(), p); }
  bool live() { return gm() && gm()->playerControlsLive(); }
  bool gated() {
    auto* kit = game->world().service<InputKit>();
    return kit && kit->gameplayGated();
  }
  glm::vec2 centreOf(GameObject& o) {
    const Rect r = o.getComponent<RectTransform>()->screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }

  // ---- reusable steps ----
  Step waitFrames(int n) {
    auto left = std::make_shared<int>(n);
    return [left] { return --*left <= 0; };
  }
  // Game seconds, so that a fast or a slow machine holds a key for as long.
  Step waitSeconds(double seconds) {
    auto until = std::make_shared<double>(-1.0);
    return [this, until, seconds] {
      const double now = game->world().time().time;
      if (*until < 0.0) *until = now + seconds;
      return now >= *until;
    };
  }
  Step waitUntil(std::function<bool()> cond) { return cond; }
  Step act(std::function<void()> fn) {
    return [fn] {
      fn();
      return true;
    };
  }
  // Waits for the info panel and presses its OK with the mouse, then waits for control.
  std::vector<Step> takeControl() {
    return {waitUntil([this] { return gm() && gm()->InfoBox.get() && gm()->InfoBox->gameObject().activeInHierarchy(); }),
            waitFrames(3),
            act([this] {
              auto buttons = gm()->InfoBox->gameObject().getComponentsInChildren<Button>();
              ASSERT_FALSE(buttons.empty());
              click(centreOf(buttons.front()->gameObject()));
            }),
            waitUntil([this] { return live(); }), waitFrames(20)};
  }
  // Holds `what` down for `seconds` while watching the player through the first
  // frame's matrix; `judge` gets the start and end on that screen.
  std::vector<Step> hold(std::function<void(bool)> what, double seconds,
                         std::function<void(OnScreen, OnScreen)> judge) {
    auto from = std::make_shared<glm::vec3>();
    auto matrix = std::make_shared<glm::mat4>();
    return {act([=, this] {
              *from = player();
              *matrix = drawn();
              what(true);
            }),
            waitSeconds(seconds), act([=] { what(false); }), waitSeconds(0.25), act([=, this] {
              judge(project(*matrix, game->drawnViewport(), *from), project(*matrix, game->drawnViewport(), player()));
            })};
  }
  static void append(std::vector<Step>& to, std::vector<Step> more) {
    for (auto& s : more) to.push_back(std::move(s));
  }

  test::TempDir dir{"bt-playfeel"};
  std::unique_ptr<Game> game;
};

constexpr float kMoved = 25.0f;  // pixels: a clear move on a 1280x720 screen

}  // namespace bt
