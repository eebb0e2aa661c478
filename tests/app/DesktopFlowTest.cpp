// The level flow at a keyboard and mouse: the real scenes in an offscreen
// window, driven by SDL device events, judged by what is shown and drawn.
#include "app/PlayFeelFixture.h"

#include <algorithm>

#include "missions/TriggerScript.h"
#include "platform/camera/Camera.h"

namespace bt {
namespace {

// The person of the play-feel tests, in any scene, who also reads panels by name.
class DesktopFlow : public PlayFeel {
 protected:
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
  using PlayFeel::centreOf;
  glm::vec2 centreOf(const std::string& name) { return centreOf(*object(name)); }
  double now() { return game->world().time().time; }
  std::string textOf(const std::string& name) {
    GameObject* o = object(name);
    auto* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string();
  }

  // ---- steps ----
  Step infoPanelUp() {
    return [this] { return GameManager::Instance && shown("InfoBox"); };
  }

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
          EXPECT_FALSE(gm()->StartScene);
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
    play({infoPanelUp(), waitFrames(3), act([&] { tap(SDL_SCANCODE_ESCAPE); }), waitFrames(3),
          act([&] {
            EXPECT_FALSE(shown("InfoBox"));
            EXPECT_FALSE(shown("PauseBox")) << "the pause panel was stacked on the info panel";
          }),
          [&] { return live(); },
          act([&] {
            if (end == End::Won) {
              gm()->gameObject().getComponent<TriggerScript>()->StayinParking();
            } else {
              for (const auto& c : gm()->Player->gameObject().components()) {
                if (c->typeName() == "PlayerHealthBehaviour") c->callOperation("TakeDamage", 100000);
              }
            }
          }),
          // Escape at once (the success view, the wait before the failure panel) and on the panel.
          waitFrames(3), act([&] { tap(SDL_SCANCODE_ESCAPE); }), waitFrames(3),
          act([&] { EXPECT_FALSE(shown("PauseBox")); }), [&] { return shown(panel); }, waitFrames(3),
          act([&] { tap(SDL_SCANCODE_ESCAPE); }), waitFrames(5), act([&] {
            EXPECT_TRUE(shown(panel));
            EXPECT_FALSE(shown("PauseBox")) << "Escape opened a pause panel behind " << panel;
          })});
    std::ifstream trace(dir.path() / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
      const auto j = nlohmann::json::parse(line);  // kept: the loop reads into it
      for (const auto& p : j["panels"]) EXPECT_NE(p["name"], "PauseBox");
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
          fell = gm()->Player->position();
          for (const auto& c : gm()->Player->gameObject().components()) {
            if (c->typeName() == "PlayerHealthBehaviour") c->callOperation("TakeDamage", 100000);
          }
        }),
        [&] { return shown("FailedBox"); }, waitFrames(3), act([&] {
          EXPECT_FALSE(gm()->MainCamera->gameObject().activeInHierarchy());
          ASSERT_NE(Camera::current(game->world()), nullptr) << "no camera draws the world";
          ASSERT_TRUE(game->drawnViewProjection().has_value());
          const glm::vec4 c = *game->drawnViewProjection() * glm::vec4(fell, 1.0f);
          ASSERT_GT(c.w, 0.0f);
          const glm::vec2 ndc = glm::vec2(c) / c.w;
          EXPECT_LT(std::max(std::abs(ndc.x), std::abs(ndc.y)), 1.0f) << "where the rabbit fell is out of view";
        })});
}

// The skip button is not on a first try's HUD; after a death the retry has it,
// and a tap on it asks for an ad. (While the mouse steers it looks around and
// presses nothing on the HUD, so the button is a finger's.)
TEST_F(DesktopFlow, TheSkipButtonComesWithTheRetryAndATapAsksForAnAd) {
  open("MainScene", {{"Level", 1}});
  auto startPlay = [&] {
    return std::vector<Step>{infoPanelUp(), waitFrames(3), act([&] { click(centreOf("InfoOK")); }),
                             [&] { return live(); }, waitFrames(10)};
  };
  std::vector<Step> steps = startPlay();
  steps.push_back(act([&] {
    EXPECT_FALSE(shown("SkipButton"));
    for (const auto& c : gm()->Player->gameObject().components()) {
      if (c->typeName() == "PlayerHealthBehaviour") c->callOperation("TakeDamage", 100000);
    }
  }));
  steps.push_back([&] { return shown("FailedBox"); });
  steps.push_back(waitFrames(3));
  steps.push_back(act([&] { click(centreOf("FailedRestart")); }));
  for (Step& s : startPlay()) steps.push_back(std::move(s));
  steps.push_back(act([&] {
    ASSERT_TRUE(shown("SkipButton"));
    finger(SDL_FINGERDOWN, centreOf("SkipButton"));
  }));
  steps.push_back(waitFrames(2));
  steps.push_back(act([&] { finger(SDL_FINGERUP, centreOf("SkipButton")); }));
  steps.push_back(waitFrames(3));
  steps.push_back(act([&] {
    EXPECT_TRUE(shown("SkipBox"));
    EXPECT_EQ(textOf("SkipBoxBody"), "Watch an ad to skip this level?");
    EXPECT_FALSE(live());
  }));
  play(std::move(steps));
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
  play({infoPanelUp(), waitFrames(3), act([&] { tap(SDL_SCANCODE_RETURN); }), [&] { return live(); },
        act([&] {
          const Vec3 spot = object("TutorialSpot0")->transform().position();
          gm()->Player->setPosition(spot + Vec3(0.0f, 0.1f, 0.0f));
        }),
        [&] { return shown("TutorialPanel"); }, waitFrames(2), act([&] {
          const std::string text = textOf("TutorialPanelBody");
          EXPECT_TRUE(says(text, {"W A S D"})) << text;
          EXPECT_FALSE(says(text, {"stick", "screen"})) << text;
          // A finger anywhere away from the button makes this a touch player.
          finger(SDL_FINGERDOWN, {200.0f, 650.0f});
        }),
        waitFrames(3), act([&] { finger(SDL_FINGERUP, {200.0f, 650.0f}); }), waitFrames(2), act([&] {
          const std::string text = textOf("TutorialPanelBody");
          EXPECT_TRUE(says(text, {"stick"})) << text;
          EXPECT_FALSE(says(text, keyWords)) << text;
          // The hint line over the play view follows the same device.
          click(centreOf("TutorialOK"));
        }),
        [&] { return !shown("TutorialPanel"); }, waitFrames(3), act([&] { tap(SDL_SCANCODE_D); }),
        waitFrames(3), act([&] {
          const std::string hint = textOf("HintText");
          EXPECT_FALSE(hint.empty());
          EXPECT_FALSE(says(hint, touchWords)) << hint;
        })});
}

}  // namespace
}  // namespace bt
