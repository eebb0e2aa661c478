/*
 * Checks which animation clip a player character fades to for a given ground state, stick position
 * and sprint flag. Tests set the input or the flag, run frames for the fade and read the clip
 * weights. The rest covers jumping, a paused world, the run clip's speed and a character with no
 * separate model.
 */
#include "PlayerTestSupport.h"
#include "platform/world/Animation.h"
#include "player/PlayerAnimationC.h"
#include "player/PlayerInputControllerC.h"

namespace bt::test {
namespace {

struct ChoiceCase {
  const char* what;
  bool grounded;
  // Forward axis: 1 is full forward, -1 full back. The edges matter: 0.01 and 0.9 both give idle,
  // while 0.5 and 1.0 walk.
  float vertical;
  bool sprinting;
  const char* clip;
};

// Backward deflection is left to the sprint component's walk clip; here it
// must fade to idle, so that component is kept from playing it.
const ChoiceCase kCases[] = {
    {"at rest", true, 0.0f, false, "idle"},
    {"creeping at 0.01", true, 0.01f, false, "idle"},
    {"half forward", true, 0.5f, false, "walk"},
    {"exactly 0.9", true, 0.9f, false, "idle"},
    {"full forward", true, 1.0f, false, "walk"},
    {"full forward sprinting", true, 1.0f, true, "run"},
    {"backing up", true, -1.0f, false, "idle"},
    {"in the air, full forward sprinting", false, 1.0f, true, "idle"},
    {"in the air, half forward", false, 0.5f, false, "idle"},
};

struct AnimationChoice : GameWorldTest {
  Animation& anim() { return get<Animation>("Model"); }
  // Names the clip that holds nearly all the weight. In the middle of a fade none passes 0.99, and
  // the fallback text equals no clip name, so a comparison fails and says why.
  std::string showing() {
    for (const char* c : {"idle", "walk", "run", "jump", "die", "attack"}) {
      if (anim()[c].weight() > 0.99f) return c;
    }
    return "(a blend)";
  }
};

TEST_F(AnimationChoice, PicksTheLocomotionClipFromGroundForwardAxisAndSprint) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    world.reset();
    kit.reset();
    services.reset();
    // No floor: the capsule never touches ground and falls for the whole test.
    load((c.grounded ? floorObject() + "," : std::string()) + playerObject({0, 0.02f, 0}, "", R"(, "unableToMove": true)"));
    frames(5);
    anim().Play("walk");  // start from something else than the idle default
    input().setAxis("Vertical", c.vertical);
    get<PlayerInputControllerC>("Player").sprint = c.sprinting;  // set directly: no take-off needed
    frames(30);  // well past the 0.3 s fade
    EXPECT_EQ(showing(), c.clip);
  }
}

TEST_F(AnimationChoice, TheJumpClipFadesTowardsIdleFromTheFirstAirborneFrame) {
  load(floorObject() + "," + playerObject({0, 0.02f, 0}));
  frames(10);
  input().pressButton("Jump");
  frames(1);
  input().releaseButton("Jump");
  const float atTakeOff = anim()["jump"].weight();
  frames(3);
  // Three frames are about 0.05 s of the 0.3 s fade, so this looks at the blend on its way and not
  // at its end.
  EXPECT_LT(anim()["jump"].weight(), atTakeOff);
  EXPECT_GT(anim()["idle"].weight(), 0.0f);
}

TEST_F(AnimationChoice, WhilePausedTheClipStaysWhateverTheJoystickDoes) {
  load(floorObject() + "," + playerObject({0, 0.02f, 0}));
  input().setAxis("Vertical", 0.5f);
  frames(40);
  ASSERT_EQ(showing(), "walk");
  // Frames still run at time scale 0. Forty of them would outlast the fade, so a clip still at
  // walk shows that the pause held it.
  world->setTimeScale(0.0f);
  input().setAxis("Vertical", 0.0f);
  frames(40);
  EXPECT_EQ(showing(), "walk");
  EXPECT_FALSE(anim().IsPlaying("idle"));
  // The stick is still at 0, so the change made during the pause takes effect now.
  world->setTimeScale(1.0f);
  frames(40);
  EXPECT_EQ(showing(), "idle");
}

TEST_F(AnimationChoice, RunClipSpeedComesFromTheSceneWhenTheComponentStarts) {
  load(floorObject() + "," + playerObject({0, 0.02f, 0}));
  frames(1);
  EXPECT_FLOAT_EQ(float(anim()["run"].speed), 1.0f);
  world.reset();
  kit.reset();
  services.reset();
  std::string scene = playerObject({0, 0.02f, 0});
  const std::string from = R"("mainModel": "model", "idle")";
  // Relies on playerObject() writing exactly this text: with no match, find() gives npos and
  // replace() throws std::out_of_range.
  scene.replace(scene.find(from), from.size(), R"("runMaxAnimationSpeed": 1.5, "mainModel": "model", "idle")");
  load(floorObject() + "," + scene);
  frames(1);
  EXPECT_FLOAT_EQ(float(anim()["run"].speed), 1.5f);
}

TEST_F(AnimationChoice, WithoutAModelSetTheCharacterAnimatesItself) {
  load(floorObject() + R"(, { "name": "Solo", "tag": "Player", "position": [0, 0.02, 0], "components": [
      { "type": "CharacterController", "fields": { "center": [0, 1, 0] } },
      { "type": "Model", "fields": { "model": "rabbit" } },
      { "type": "Animation", "fields": { "clip": "idle" } },
      { "type": "PlayerMove" },
      { "type": "PlayerAnimationC", "fields": { "idle": "idle", "walk": "walk", "run": "run" } },
      { "type": "PlayerInputControllerC" } ] })");
  input().setAxis("Vertical", 0.5f);
  frames(40);
  EXPECT_GT(get<Animation>("Solo")["walk"].weight(), 0.99f);
  // mainModel was left out of the scene, and is expected to hold the character's own object after
  // the start.
  EXPECT_EQ(get<PlayerAnimationC>("Solo").mainModel.get(), &object("Solo"));
}

}  // namespace
}  // namespace bt::test
