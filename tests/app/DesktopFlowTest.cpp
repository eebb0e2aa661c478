// The level flow at a keyboard and mouse: the real scenes in an offscreen
// window, driven by SDL device events, judged by what is shown and drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "device/DesktopWindow.h"
#include "device/KeepDrivers.h"
#include "level/GameManager.h"
#include "missions/TriggerScript.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

namespace bt {
namespace {

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

using Step = std::function<bool()>;

class DesktopFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    keepGlDriversLoaded();
  }

  // Opens `scene` with the store holding `keys` first.
  void open(const std::string& scene, std::vector<std::pair<std::string, int>> keys) {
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
  Uint32 windowId() { return game->window() ? SDL_GetWindowID(game->window()->sdlWindow()) : 0; }
  void tapKey(SDL_Scancode sc) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.scancode = sc;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.windowID = windowId();
      SDL_PushEvent(&e);
    }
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
  void finger(bool down, glm::vec2 px) {
    const glm::ivec2 size = game->window()->drawableSize();
    SDL_Event e{};
    e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
    e.tfinger.fingerId = 3;
    e.tfinger.x = px.x / float(size.x);
    e.tfinger.y = px.y / float(size.y);
    SDL_PushEvent(&e);
  }

  // ---- what the person sees ----
  GameObject* object(const std::string& name) {
    for (GameObject* o : game->world().objects()) {
      if (o->name() == name) return o;
    }
    return nullptr;
  }
  bool shown(const std::string& name) {
    GameObject* o = object(name);
    return o && o->activeInHierarchy();
  }
  glm::vec2 centreOf(const std::string& name) {
    const Rect r = object(name)->getComponent<RectTransform>()->screenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  GameManager& gm() { return *GameManager::Instance; }
  bool live() { return GameManager::Instance && gm().playerControlsLive(); }
  double now() { return game->world().time().time; }
  std::string textOf(const std::string& name) {
    GameObject* o = object(name);
    auto* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string();
  }

  // ---- steps ----
  Step waitFrames(int n) {
    auto left = std::make_shared<int>(n);
    return [left] { return --*left <= 0; };
  }
  Step waitSeconds(double seconds) {
    auto until = std::make_shared<double>(-1.0);
    return [this, until, seconds] {
      if (*until < 0.0) *until = now() + seconds;
      return now() >= *until;
    };
  }
  Step act(std::function<void()> fn) {
    return [fn] {
      fn();
      return true;
    };
  }
  Step infoPanelUp() {
    return [this] { return GameManager::Instance && shown("InfoBox"); };
  }

  test::TempDir dir{"bt-desktop-flow"};
  std::unique_ptr<Game> game;
};

// Free play's info panel comes once, and its OK, clicked, gives the rabbit to the player for good.
TEST_F(DesktopFlow, FreePlaysInfoPanelComesOnceAndItsClickedOkHandsOverControl) {
  open("MainScene", {{"Level", 4}, {"mode", 1}, {"modelock", 1}});
  bool introSeen = false;
  int panels = 0;
  bool wasUp = false;
  double okAt = 0.0;
  auto watch = [&] {
    introSeen = introSeen || shown("IntroCamera");
    const bool up = shown("InfoBox");
    if (up && !wasUp) ++panels;
    wasUp = up;
  };
  play({[&] {
          watch();
          return GameManager::Instance && shown("InfoBox");
        },
        waitFrames(3), act([&] {
          EXPECT_TRUE(introSeen) << "free play opens with its intro";
          click(centreOf("InfoOK"));
          okAt = now();
        }),
        [&] {
          watch();
          return live();
        },
        act([&] { EXPECT_TRUE(game->window()->relativeMouse()) << "steering captures the mouse"; }),
        [&] {
          // The old intro came after the OK and brought the flight and the panel back 12 s later.
          watch();
          EXPECT_TRUE(live()) << "the controls were taken back at " << now() - okAt << " s";
          return now() > okAt + 13.0 || !live();
        },
        act([&] {
          EXPECT_EQ(panels, 1);
          EXPECT_FALSE(gm().StartScene);
        })});
}

// Escape pauses only during play; over the end panels it does nothing, and on
// the info panel it answers as OK does.
TEST_F(DesktopFlow, EscapePausesOnlyWhilePlaying) {
  enum class End { Won, Lost };
  for (End end : {End::Won, End::Lost}) {
    SCOPED_TRACE(end == End::Won ? "won" : "lost");
    open("MainScene", {{"Level", 1}, {"Rated", 1}});
    const std::string panel = end == End::Won ? "SuccessBox" : "FailedBox";
    play({infoPanelUp(), waitFrames(3), act([&] { tapKey(SDL_SCANCODE_ESCAPE); }), waitFrames(3),
          act([&] {
            EXPECT_FALSE(shown("InfoBox"));
            EXPECT_FALSE(shown("PauseBox")) << "the pause panel was stacked on the info panel";
          }),
          [&] { return live(); },
          act([&] {
            if (end == End::Won) {
              gm().gameObject().getComponent<TriggerScript>()->StayinParking();
            } else {
              for (const auto& c : gm().Player->gameObject().components()) {
                if (c->typeName() == "PlayerHealthBehaviour") c->callOperation("TakeDamage", 100000);
              }
            }
          }),
          // Escape at once (the success view, the wait before the failure panel) and on the panel.
          waitFrames(3), act([&] { tapKey(SDL_SCANCODE_ESCAPE); }), waitFrames(3),
          act([&] { EXPECT_FALSE(shown("PauseBox")); }), [&] { return shown(panel); }, waitFrames(3),
          act([&] { tapKey(SDL_SCANCODE_ESCAPE); }), waitFrames(5), act([&] {
            EXPECT_TRUE(shown(panel));
            EXPECT_FALSE(shown("PauseBox")) << "Escape opened a pause panel behind " << panel;
          })});
    std::ifstream trace(dir.path() / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
      for (const auto& p : nlohmann::json::parse(line)["panels"]) EXPECT_NE(p["name"], "PauseBox");
    }
  }
}

// A level button pressed while the list moves under a still mouse opens its
// level; a press dragged away from the button still opens nothing.
TEST_F(DesktopFlow, AClickOnALevelLandsWhileTheListMoves) {
  open("LevelSelector", {{"SavedLevel", 5}, {"Level", 4}});
  glm::vec2 at{0.0f};
  auto slide = [&](float dy) {
    auto* grid = object("LevelGrid")->getComponent<RectTransform>();
    grid->anchoredPosition.y += dy;
  };
  std::vector<Step> s{waitFrames(5), act([&] { click(centreOf("StoryMode")); }),
                      [&] { return shown("LevelPanel"); }, waitFrames(3)};
  // Dragged off: down on level 2, away, up.
  s.push_back(act([&] {
    at = centreOf("Level2");
    mouseTo(at);
    mouseButton(true, at);
  }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] { mouseTo(at + glm::vec2(0.0f, 160.0f)); }));
  s.push_back(waitFrames(2));
  s.push_back(act([&] { mouseButton(false, at + glm::vec2(0.0f, 160.0f)); }));
  s.push_back(waitFrames(3));
  s.push_back(act([&] { EXPECT_EQ(game->world().currentScene(), "LevelSelector"); }));
  // Held still while the list slides on by more than the button's height.
  s.push_back(act([&] {
    at = centreOf("Level2");
    mouseTo(at);
    mouseButton(true, at);
  }));
  s.push_back(waitFrames(2));
  for (int i = 0; i < 6; ++i) {
    s.push_back(act([&] { slide(30.0f); }));
    s.push_back(waitFrames(1));
  }
  s.push_back(act([&] {
    EXPECT_GT(glm::distance(centreOf("Level2"), at), 150.0f) << "the button did not move away";
    mouseButton(false, at);
  }));
  s.push_back([&] { return game->world().currentScene() == "Loading"; });
  play(std::move(s));
  EXPECT_EQ(SqlitePrefStore::open(dir.path())->getInt("Level"), 1);
}

// Behind the failure panel the world is still drawn, through a camera that looks at where the rabbit fell.
TEST_F(DesktopFlow, TheWorldStaysInViewBehindTheFailurePanel) {
  open("MainScene", {{"Level", 1}});
  glm::vec3 fell{0.0f};
  play({infoPanelUp(), waitFrames(3), act([&] { click(centreOf("InfoOK")); }), [&] { return live(); },
        waitFrames(10), act([&] {
          fell = gm().Player->position();
          for (const auto& c : gm().Player->gameObject().components()) {
            if (c->typeName() == "PlayerHealthBehaviour") c->callOperation("TakeDamage", 100000);
          }
        }),
        [&] { return shown("FailedBox"); }, waitFrames(3), act([&] {
          EXPECT_FALSE(gm().MainCamera->gameObject().activeInHierarchy());
          ASSERT_NE(Camera::current(game->world()), nullptr) << "no camera draws the world";
          ASSERT_TRUE(game->drawnViewProjection().has_value());
          const glm::vec4 c = *game->drawnViewProjection() * glm::vec4(fell, 1.0f);
          ASSERT_GT(c.w, 0.0f);
          const glm::vec2 ndc = glm::vec2(c) / c.w;
          EXPECT_LT(std::max(std::abs(ndc.x), std::abs(ndc.y)), 1.0f) << "where the rabbit fell is out of view";
        })});
}

// The "How to play" panel speaks of what the player holds: keys at the
// keyboard, the on-screen stick once a finger touches the screen.
TEST_F(DesktopFlow, HowToPlayIsWordedForTheDeviceInHand) {
  open("MainScene", {{"Level", 0}});
  auto says = [](const std::string& text, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; });
  };
  const std::vector<std::string> keyWords{"W A S D", "key", "Space", "Shift", "click", "mouse"};
  const std::vector<std::string> touchWords{"stick", "Tap", "tap", "drag"};
  play({infoPanelUp(), waitFrames(3), act([&] { tapKey(SDL_SCANCODE_RETURN); }), [&] { return live(); },
        act([&] {
          const Vec3 spot = object("TutorialSpot0")->transform().position();
          gm().Player->setPosition(spot + Vec3(0.0f, 0.1f, 0.0f));
        }),
        [&] { return shown("TutorialPanel"); }, waitFrames(2), act([&] {
          const std::string text = textOf("TutorialPanelBody");
          EXPECT_TRUE(says(text, {"W A S D"})) << text;
          EXPECT_FALSE(says(text, {"stick", "screen"})) << text;
          // A finger anywhere away from the button makes this a touch player.
          finger(true, {200.0f, 650.0f});
        }),
        waitFrames(3), act([&] { finger(false, {200.0f, 650.0f}); }), waitFrames(2), act([&] {
          const std::string text = textOf("TutorialPanelBody");
          EXPECT_TRUE(says(text, {"stick"})) << text;
          EXPECT_FALSE(says(text, keyWords)) << text;
          // The hint line over the play view follows the same device.
          click(centreOf("TutorialOK"));
        }),
        [&] { return !shown("TutorialPanel"); }, waitFrames(3), act([&] { tapKey(SDL_SCANCODE_D); }),
        waitFrames(3), act([&] {
          const std::string hint = textOf("HintText");
          EXPECT_FALSE(hint.empty());
          EXPECT_FALSE(says(hint, touchWords)) << hint;
        })});
}

}  // namespace
}  // namespace bt
