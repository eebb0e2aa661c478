// A person at the controls with a keyboard and mouse, a pad or a finger on the stick.
#include "app/PlayFeelFixture.h"

namespace bt {
namespace {

// Builds a list of steps and hands it to play, which calls them from the frame hook until each
// answers true, so nothing inside an act happens while the list is being built. Input goes in as
// SDL events or virtual pad axes, and movement is judged by projecting world points through the
// drawn matrix. What one step leaves for a later one sits in locals or shared pointers that must
// live until play returns. Each script goes through takeControl before it expects movement, as the
// controls are gated until the info panel is dismissed.
TEST_F(PlayFeel, KeyboardAndMouseMoveAndTurnTheWayTheScreenShows) {
  glm::vec3 start{};
  std::vector<Step> s{
      act([&] { key(SDL_SCANCODE_W, true); }),  // held through the flight and the info panel
      waitFrames(2), act([&] { start = player(); }),
      waitUntil([&] { return gm()->InfoBox->gameObject().activeInHierarchy(); }),
      act([&] {
        EXPECT_TRUE(gated());
        EXPECT_LT(glm::length(player() - start), 0.05f) << "walked during the flight";
        EXPECT_FALSE(game->window()->relativeMouse()) << "a panel needs the cursor";
        // W goes up before takeControl closes the panel, so that no held key carries over into the
        // measured moves.
        key(SDL_SCANCODE_W, false);
      })};
  append(s, takeControl());
  s.push_back(act([&] { EXPECT_TRUE(game->window()->relativeMouse()) << "steering captures the mouse"; }));

  // sc is copied into the inner lambda because the steps run long after keyHold has returned.
  auto keyHold = [&](SDL_Scancode sc) { return [this, sc](bool down) { key(sc, down); }; };
  // hold projects both ends through the matrix from before the key, so a camera that follows the
  // rabbit cannot hide the move: from x 640 to 700 is 60 pixels, over the 25 of kMoved.
  append(s, hold(keyHold(SDL_SCANCODE_D), 0.5, [](OnScreen a, OnScreen b) {
           EXPECT_GT(b.px.x - a.px.x, kMoved) << "D must move the rabbit to the screen's right";
         }));
  append(s, hold(keyHold(SDL_SCANCODE_A), 0.5, [](OnScreen a, OnScreen b) {
           EXPECT_LT(b.px.x - a.px.x, -kMoved) << "A must move the rabbit to the screen's left";
         }));
  // Walking straight away hardly shifts the rabbit sideways, so this one compares depth, the
  // clip-space w that project returns.
  append(s, hold(keyHold(SDL_SCANCODE_W), 0.5, [](OnScreen a, OnScreen b) {
           EXPECT_GT(b.depth - a.depth, 1.0f) << "W must move the rabbit away from the camera";
         }));

  // A mouse move to the right turns the view right: what was straight ahead slides left.
  auto ahead = std::make_shared<glm::vec3>();
  s.push_back(act([&, ahead] {
    // Works back from the screen to the world: x and y of 0 are the middle of the view, and the
    // division by w undoes the perspective. Drawn with this same matrix the point lands at x = (0
    // * 0.5 + 0.5) * 1280 = 640.
    const glm::mat4 inv = glm::inverse(drawn());
    const glm::vec4 p = inv * glm::vec4(0.0f, 0.0f, 0.95f, 1.0f);
    *ahead = glm::vec3(p) / p.w;
  }));
  for (int i = 0; i < 6; ++i) {
    s.push_back(act([&] { mouseMove(20, 0); }));
    s.push_back(waitFrames(1));
  }
  // waitFrames counts down on its first call too, so 3 passes on the third call, two frames later.
  s.push_back(waitFrames(3));
  s.push_back(act([&, ahead] {
    // seen uses the latest drawn matrix while the point stays fixed in the world, so a turn to the
    // right must bring it below 640 - 25 = 615.
    EXPECT_LT(seen(*ahead).px.x, 640.0f - kMoved) << "the view must turn right with the mouse";
  }));

  // The eating lock holds the keys: E away from a checkpoint, then W does nothing.
  auto lockedAt = std::make_shared<glm::vec3>();
  s.push_back(act([&] { tap(SDL_SCANCODE_E); }));
  s.push_back(waitFrames(3));
  s.push_back(act([&, lockedAt] {
    // W is pressed only once the gate is seen shut, so the half second that follows measures the
    // lock and not a step taken before it.
    EXPECT_TRUE(gated()) << "eating hides the controls";
    *lockedAt = player();
    key(SDL_SCANCODE_W, true);
  }));
  s.push_back(waitSeconds(0.5));
  s.push_back(act([&, lockedAt] {
    EXPECT_LT(glm::length(player() - *lockedAt), 0.05f) << "walked while eating";
    key(SDL_SCANCODE_W, false);
  }));
  // Waits out the eating lock before Escape is tried. If control never came back, the frame limit
  // would end the run and play would report this step's index.
  s.push_back(waitUntil([&] { return live(); }));

  // A tap shorter than a frame still pauses, and the pause frees the mouse.
  s.push_back(act([&] { tap(SDL_SCANCODE_ESCAPE); }));
  s.push_back(waitFrames(3));
  s.push_back(act([&] {
    EXPECT_TRUE(gm()->PauseBox->gameObject().activeInHierarchy()) << "a short Escape tap was lost";
    EXPECT_FALSE(game->window()->relativeMouse());
  }));
  // Escape again goes back to play, and takes the mouse again.
  s.push_back(act([&] { tap(SDL_SCANCODE_ESCAPE); }));
  s.push_back(waitFrames(3));
  s.push_back(act([&] {
    EXPECT_FALSE(gm()->PauseBox->gameObject().activeInHierarchy()) << "Escape on the pause panel did not resume";
    EXPECT_TRUE(live());
    EXPECT_TRUE(game->window()->relativeMouse());
  }));

  // F11 switches full screen once per press.
  auto before = std::make_shared<bool>();
  // The state is read when the step runs, since the window's mode before the press is only known
  // then.
  s.push_back(act([&, before] {
    *before = game->window()->fullscreen();
    tap(SDL_SCANCODE_F11);
  }));
  s.push_back(waitFrames(3));
  // One switch leaves the opposite of before; a second one from the same press would bring the old
  // mode back and fail here.
  s.push_back(act([&, before] { EXPECT_NE(game->window()->fullscreen(), *before); }));
  play(std::move(s));

  // The trace tells the same story: gated through the flight, then captured play.
  std::ifstream trace(dir.path() / "trace.jsonl");
  bool sawGatedFlight = false, sawCapturedPlay = false;
  for (std::string line; std::getline(trace, line);) {
    const auto j = nlohmann::json::parse(line);
    ASSERT_EQ(j["viewport"].size(), 2u);
    // One line of each kind is enough to set its flag, and the order of the two is not checked.
    if (j["inputGated"] == true && j["pointerCaptured"] == false) sawGatedFlight = true;
    if (j["inputGated"] == false && j["pointerCaptured"] == true) sawCapturedPlay = true;
    // A frame may have no matrix and write null; otherwise it holds the 16 numbers of a 4x4
    // matrix.
    if (!j["viewProj"].is_null()) {
      EXPECT_EQ(j["viewProj"].size(), 16u);
    }
  }
  EXPECT_TRUE(sawGatedFlight);
  EXPECT_TRUE(sawCapturedPlay);
}

TEST_F(PlayFeel, AGamepadMovesAndTurnsTheWayTheScreenShows) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* joy = nullptr;
  // joy is captured by reference because it is still null here and is opened by the first step;
  // axis and v are copied because they are gone once stick returns.
  auto stick = [&](SDL_GameControllerAxis axis, Sint16 v) { return [&, axis, v](bool on) {
    SDL_JoystickSetVirtualAxis(joy, axis, on ? v : 0);
  }; };
  std::vector<Step> s{act([&] { joy = SDL_JoystickOpen(index); }), waitFrames(2),
                      act([&] { SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768); }),
                      waitFrames(2), act([&] { ASSERT_NE(joy, nullptr); })};
  auto start = std::make_shared<glm::vec3>();
  s.push_back(act([&, start] { *start = player(); }));
  s.push_back(waitUntil([&] { return gm()->InfoBox->gameObject().activeInHierarchy(); }));
  s.push_back(act([&, start] {
    EXPECT_LT(glm::length(player() - *start), 0.05f) << "the stick walked during the flight";
    // The stick is centred before the panel closes, for it would otherwise still be pushed when
    // control begins.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
  }));
  append(s, takeControl());
  append(s, hold(stick(SDL_CONTROLLER_AXIS_LEFTX, 32767), 0.5, [](OnScreen a, OnScreen b) {
           EXPECT_GT(b.px.x - a.px.x, kMoved) << "the stick pushed right must move the rabbit right";
         }));
  auto ahead = std::make_shared<glm::vec3>();
  s.push_back(act([&, ahead] {
    const glm::vec4 p = glm::inverse(drawn()) * glm::vec4(0.0f, 0.0f, 0.95f, 1.0f);
    *ahead = glm::vec3(p) / p.w;
    // The turn starts in the step that fixes the point, so the point belongs to the view before
    // any turning.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  }));
  s.push_back(waitSeconds(0.2));  // game time: the turn is the same on a slow machine
  s.push_back(act([&, ahead] {
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    EXPECT_LT(seen(*ahead).px.x, 640.0f - kMoved) << "the right stick pushed right must turn the view right";
  }));
  play(std::move(s));
  // The steps use joy up to the end of play, so the pad is closed and detached only afterwards,
  // and closed only if a step opened it.
  if (joy) SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
}

TEST_F(PlayFeel, AFingerOnTheStickMovesTheWayTheScreenShows) {
  std::vector<Step> s;
  append(s, takeControl());
  auto stickAt = std::make_shared<glm::vec2>();
  // The stick's place is looked up while the game runs, after takeControl, and the later steps
  // share it through the pointer.
  s.push_back(act([&, stickAt] {
    Joystick* j = game->world().findObjectOfType<Joystick>();
    ASSERT_NE(j, nullptr);
    *stickAt = centreOf(j->gameObject());
  }));
  append(s, hold(
                [&, stickAt](bool down) {
                  if (down) {
                    // The finger lands on the centre first and then slides 80 pixels right, so the
                    // push is a drag that began on the stick.
                    finger(SDL_FINGERDOWN, *stickAt);
                    finger(SDL_FINGERMOTION, *stickAt + glm::vec2(80.0f, 0.0f));
                  } else {
                    // Lifts where the slide ended, with the same finger id that finger gives each
                    // event.
                    finger(SDL_FINGERUP, *stickAt + glm::vec2(80.0f, 0.0f));
                  }
                },
                0.5,
                [](OnScreen a, OnScreen b) {
                  EXPECT_GT(b.px.x - a.px.x, kMoved) << "the stick pushed right by a finger must move the rabbit right";
                }));
  // takeControl pressed OK with the mouse, and even so the mouse must be free once a finger has
  // steered.
  s.push_back(act([&] { EXPECT_FALSE(game->window()->relativeMouse()) << "a touch player has no captured mouse"; }));
  play(std::move(s));
}

}  // namespace
}  // namespace bt
