/*
 * Drives a player object through scripted input in a world stepped at 1/60 s, and checks walking,
 * jumping, sprinting and clips. The tests load a floor and a player, let the capsule settle, set
 * axes or buttons, step frames, and then read velocity, position or clip state back from the
 * components. Input stays as set until a test changes it, so a button must be released explicitly.
 * Tests that run several cases drop the world, kit and services before each one, so that no case
 * inherits another's state.
 */
#include <cmath>
#include <functional>

#include "PlayerTestSupport.h"
#include "platform/camera/FollowCamera.h"
#include "platform/world/Animation.h"
#include "platform/world/CharacterController.h"
#include "player/PlayerInputControllerC.h"
#include "player/PlayerMove.h"

namespace bt::test {
namespace {

// Must equal the fixture's kStep, because the expected gravity step and air time are computed from
// it.
constexpr float kDt = 1.0f / 60.0f;

struct Movement : GameWorldTest {
  // inputFields is pasted after an existing JSON field, so it must start with a comma. The feet
  // start 2 cm above the floor, and the ten frames close that gap before a test measures anything.
  void standing(const std::string& inputFields = "", Vec3 feet = {0, 0.02f, 0}) {
    load(floorObject() + "," + playerObject(feet, "", inputFields));
    frames(10);  // settle onto the floor
    ASSERT_TRUE(move().velocity().y < 0.0f);
  }
  PlayerMove& move() { return get<PlayerMove>("Player"); }
  PlayerInputControllerC& sprint() { return get<PlayerInputControllerC>("Player"); }
  CharacterController& capsule() { return get<CharacterController>("Player"); }
  Animation& anim() { return get<Animation>("Model"); }
  Vec3 feet() { return object("Player").transform().position(); }
};

TEST_F(Movement, AtRestOnFlatGroundTheCharacterStaysPutAndIsPressedDown) {
  standing();
  const Vec3 start = feet();
  for (int i = 0; i < 60; ++i) {
    frames(1);
    ASSERT_TRUE(capsule().isGrounded()) << "frame " << i;
    // One frame of gravity, 20 / 60 = 0.333 m/s downwards. It must not add up while grounded:
    // after 60 frames it would be 20 m/s.
    ASSERT_NEAR(move().velocity().y, -20.0f * kDt, 1e-5f) << "frame " << i;
  }
  EXPECT_NEAR(glm::length(feet() - start), 0.0f, 1e-3f);
}

TEST_F(Movement, WalksAlongTheHeadingAtTheDeflectionTimesSpeed) {
  standing();
  object("Player").transform().setEulerAngles({0, 90, 0});  // the camera turned it to +X
  const Vec3 start = feet();
  input().setAxis("Vertical", 0.5f);
  frames(60);
  const Vec3 d = feet() - start;
  EXPECT_NEAR(d.x, 3.0f, 0.1f);  // half deflection of 6 m/s for a second
  EXPECT_NEAR(d.z, 0.0f, 0.01f);
}

TEST_F(Movement, ForwardRunsAwayFromTheFollowCameraAndAtRestTheCameraOrbitsAlone) {
  load(floorObject() + "," + playerObject({0, 0.02f, 0}) + R"(,
      { "name": "Cam", "position": [0, 3, -8], "components": [ { "type": "Camera" },
        { "type": "FollowCamera", "fields": { "target": "player" } } ] })");
  frames(10);
  auto& cam = get<FollowCamera>("Cam");
  cam.setAngles(60.0f, 15.0f);
  input().setAxis("Mouse X", 0.0f);
  // Lets the camera take up its new angles before the starting point is recorded.
  frames(1);
  const Vec3 start = feet();
  input().setAxis("Vertical", 1.0f);
  frames(30);
  Vec3 run = feet() - start;
  // The camera is pitched, so both directions are flattened and only the headings are compared. A
  // dot product of 0.999 allows about 2.6 degrees.
  run.y = 0.0f;
  Vec3 away = object("Cam").transform().forward();
  away.y = 0.0f;
  EXPECT_GT(glm::dot(glm::normalize(run), glm::normalize(away)), 0.999f);
  EXPECT_NEAR(glm::length(run), 3.0f, 0.15f);

  input().setAxis("Vertical", 0.0f);
  frames(2);
  const Quat heading = object("Player").transform().rotation();
  input().setAxis("Mouse X", 5.0f);  // orbit with the joystick at rest
  frames(20);
  input().setAxis("Mouse X", 0.0f);
  frames(1);
  // A quaternion and its negation are the same rotation, hence the absolute value.
  EXPECT_GT(std::abs(glm::dot(object("Player").transform().rotation(), heading)), 0.9999f);
  // Proves that the camera did orbit; otherwise the unchanged heading above would show nothing.
  EXPECT_GT(std::abs(cam.yaw() - 60.0f), 10.0f);
}

TEST_F(Movement, LettingGoInTheAirKeepsTheVelocityUntilLanding) {
  standing();
  input().setAxis("Vertical", 1.0f);
  frames(10);
  input().pressButton("Jump");
  frames(1);
  input().releaseButton("Jump");
  input().setAxis("Vertical", 0.0f);
  frames(1);
  ASSERT_FALSE(capsule().isGrounded());
  int airborne = 0;
  // The cap of 120 frames, 2 s, ends the loop if the player never lands.
  while (!capsule().isGrounded() && airborne < 120) {
    ASSERT_NEAR(move().velocity().z, 6.0f, 1e-4f) << "air frame " << airborne;
    frames(1);
    ++airborne;
  }
  // Guards against a loop that ended at once, which would have checked hardly any air frames.
  EXPECT_GT(airborne, 30);
  frames(1);  // the first grounded frame takes the joystick at rest
  EXPECT_NEAR(move().velocity().z, 0.0f, 1e-4f);
}

TEST_F(Movement, AJumpRisesAboutOnePointSixAndLastsAboutPointEight) {
  standing();
  const float ground = feet().y;
  input().pressButton("Jump");
  frames(1);
  input().releaseButton("Jump");
  float top = ground;
  // Starts at 1 because the take-off frame has already been stepped.
  int air = 1;
  while (!capsule().isGrounded() && air < 120) {
    frames(1);
    top = std::max(top, feet().y);
    ++air;
  }
  // The two figures belong together: under gravity 20, a rise of 1.6 m needs 8 m/s at take-off,
  // and 2 * 8 / 20 gives 0.8 s.
  EXPECT_NEAR(top - ground, 1.6f, 0.1f);
  EXPECT_NEAR(air * kDt, 0.8f, 0.05f);
}

TEST_F(Movement, HoldingJumpTakesOffAgainAtEveryLandingWithTheJumpClip) {
  standing();
  input().pressButton("Jump");
  int takeOffs = 0;
  for (int i = 0; i < 180; ++i) {
    const bool groundedBefore = capsule().isGrounded();
    // Stopped before each step, so a playing clip can only have been started by that step.
    anim().Stop("jump");
    frames(1);
    if (groundedBefore && move().velocity().y > 7.0f) {
      ++takeOffs;
      EXPECT_TRUE(anim().IsPlaying("jump")) << "take-off at frame " << i;
    }
  }
  // Take-offs fall at about 0, 0.8, 1.6 and 2.4 s; a fifth would come at 3.2 s, after the loop.
  EXPECT_EQ(takeOffs, 4);  // 3 s of hops of about 0.8 s each
}

// ---- the sprint switch ----

struct SprintCase {
  const char* what;
  float vertical;
  bool airborne;
  bool starts;
};

// 0.91 and exactly 0.9 bracket the threshold: the deflection must be strictly greater.
const SprintCase kStarts[] = {
    {"full forward on the ground", 1.0f, false, true},
    {"just above 0.9", 0.91f, false, true},
    {"exactly 0.9", 0.9f, false, false},
    {"half forward", 0.5f, false, false},
    {"full forward in the air", 1.0f, true, false},
};

TEST_F(Movement, SprintStartsOnlyOnTheGroundAboveNinetyPercentAndSpeedsUpAFrameLater) {
  for (const auto& c : kStarts) {
    SCOPED_TRACE(c.what);
    // Same order as the fixture's destructor. With no world left, the load inside standing()
    // builds a new one.
    world.reset();
    kit.reset();
    services.reset();
    standing();
    input().releaseAll();
    input().setAxis("Vertical", c.vertical);
    frames(2);
    if (c.airborne) {
      input().pressButton("Jump");
      frames(2);
      input().releaseButton("Jump");
      ASSERT_FALSE(capsule().isGrounded());
    }
    input().pressButton("Sprint");
    frames(1);
    EXPECT_EQ(sprint().sprint, c.starts);
    // The first frame only sets the sprint flag; the speed follows in the next one.
    EXPECT_FLOAT_EQ(move().speed, 6.0f);  // not yet
    frames(1);
    EXPECT_FLOAT_EQ(move().speed, c.starts ? 12.0f : 6.0f);
  }
}

struct EndCase {
  const char* what;
  std::function<void(ScriptedInput&)> act;
  bool ends;
};

// A sprint needs more than 0.9 to start but survives down to exactly 0.02, so easing the joystick
// slightly does not end it.
const EndCase kEnds[] = {
    {"Sprint released", [](ScriptedInput& in) { in.releaseButton("Sprint"); }, true},
    {"joystick eased below 0.02", [](ScriptedInput& in) { in.setAxis("Vertical", 0.019f); }, true},
    {"joystick at exactly 0.02", [](ScriptedInput& in) { in.setAxis("Vertical", 0.02f); }, false},
    {"Fire1 pressed", [](ScriptedInput& in) { in.pressButton("Fire1"); }, true},
    {"Left Shift released", [](ScriptedInput& in) { in.releaseKey(Key::LeftShift); }, true},
    {"joystick pulled back", [](ScriptedInput& in) { in.setAxis("Vertical", -1.0f); }, true},
};

TEST_F(Movement, EachWayOfEndingASprintRestoresWalkSpeedInTheSameFrame) {
  for (const auto& c : kEnds) {
    SCOPED_TRACE(c.what);
    world.reset();
    kit.reset();
    services.reset();
    // Differs from the starting speed of 6, so the final check can tell a return to walkSpeed from
    // a return to the initial speed.
    standing(R"(, "walkSpeed": 5.0)");
    input().releaseAll();
    input().setAxis("Vertical", 1.0f);
    input().pressKey(Key::LeftShift);
    input().pressButton("Sprint");
    frames(3);
    ASSERT_TRUE(sprint().sprint);
    ASSERT_FLOAT_EQ(move().speed, 12.0f);
    c.act(input());
    frames(1);
    EXPECT_EQ(sprint().sprint, !c.ends);
    EXPECT_FLOAT_EQ(move().speed, c.ends ? 5.0f : 12.0f);
  }
}

TEST_F(Movement, SpeedStartsAtThePlayerMoveValueNotAtWalkSpeed) {
  load(floorObject() + "," + playerObject({0, 0.02f, 0}, "", R"(, "walkSpeed": 4.0)"));
  // Set before the first frame, which is why this test does not use standing(). No sprint ends
  // here, so walkSpeed is never applied.
  object("Player").getComponent<PlayerMove>()->speed = 7.0f;
  frames(20);
  EXPECT_FLOAT_EQ(move().speed, 7.0f);
}

TEST_F(Movement, BackingUpPlaysTheWalkClipAtUpToSpeedUnlessUnableToMove) {
  for (bool unable : {false, true}) {
    SCOPED_TRACE(unable ? "unableToMove" : "free");
    world.reset();
    kit.reset();
    services.reset();
    standing(unable ? R"(, "unableToMove": true)" : "");
    const Vec3 start = feet();
    input().setAxis("Vertical", -1.0f);
    frames(60);
    // Holds in both cases: unableToMove suppresses the walk clip, not the movement.
    EXPECT_NEAR(feet().z - start.z, -6.0f, 0.15f);
    EXPECT_EQ(anim().IsPlaying("walk"), !unable);
    EXPECT_EQ(anim()["walk"].weight() > 0.99f, !unable);
    input().setAxis("Vertical", 0.0f);
  }
}

}  // namespace
}  // namespace bt::test
