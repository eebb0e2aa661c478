/*
 * Drives an AnimationPlayer through play, crossFade, stop and update, then reads back clip
 * weights, clip times and the pose. The clips of the test rig put the body at telling positions
 * (idle at x = 0, walk at x = 10, run from 0 to 1 over a second), so a single coordinate shows
 * which clips contributed and by how much. Requests change which clips play, and update moves time
 * and fades on and produces the blended pose. Later tests cover the player's settings and clips
 * taken over from a model with a different node order.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "TestRig.h"
#include "platform/anim/AnimationPlayer.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

// gtest builds a new fixture for each test, so playing clips, wrap modes and already reported
// names don't carry over. The log capture is declared first and thus outlives the player,
// including its construction.
class AnimPlayer : public ::testing::Test {
 protected:
  float bodyX() const { return player.pose()[0].translation.x; }
  float bodyY() const { return player.pose()[0].translation.y; }
  // Only for clips the model has: state() gives null for an unknown name.
  float weight(const char* clip) const { return player.state(clip)->weight; }
  // Splits the time into equal updates, so step(1.25, 5) is five frames of 0.25 s. This lets clips
  // cross their end between frames as they would in a running game.
  void step(double seconds, int frames) {
    for (int i = 0; i < frames; ++i) player.update(seconds / frames);
  }

  test::LogCapture logs;
  AnimationPlayer player{test::makeRig()};
};

TEST_F(AnimPlayer, StartsInTheRestPoseWithNothingPlaying) {
  ASSERT_EQ(player.pose().size(), 2u);
  EXPECT_EQ(player.pose()[1].translation, glm::vec3(0, 1, 0));
  EXPECT_FALSE(player.isPlaying());
  player.update(0.5);
  EXPECT_EQ(player.pose()[1].translation, glm::vec3(0, 1, 0));
}

TEST_F(AnimPlayer, PlayStopsTheOtherClipsOfItsLayerAtOnce) {
  player.play("idle");
  player.play("walk");
  EXPECT_FALSE(player.isPlaying("idle"));
  EXPECT_TRUE(player.isPlaying("walk"));
  // Full weight comes with the call itself, before any update.
  EXPECT_FLOAT_EQ(weight("walk"), 1.0f);
  player.update(0.01);
  EXPECT_FLOAT_EQ(bodyX(), 10.0f);
}

TEST_F(AnimPlayer, CrossFadeWeightsAtStartHalfwayAndEnd) {
  player.play("idle");
  player.update(0.1);
  player.crossFade("walk", 0.4f);
  EXPECT_FLOAT_EQ(weight("walk"), 0.0f);
  EXPECT_FLOAT_EQ(weight("idle"), 1.0f);

  // Requested every frame, as the locomotion code does: the fade must still run linearly.
  for (int i = 0; i < 4; ++i) {
    // If a repeated request restarted the 0.4 s fade from the current weight, four frames of 0.05
    // s would only reach about 0.41 instead of 0.5.
    player.crossFade("walk", 0.4f);
    player.update(0.05);
  }
  EXPECT_NEAR(weight("walk"), 0.5f, 1e-5f);
  EXPECT_NEAR(weight("idle"), 0.5f, 1e-5f);
  // 0.5 * 10 from walk plus 0.5 * 0 from idle.
  EXPECT_NEAR(bodyX(), 5.0f, 1e-4f);
  EXPECT_TRUE(player.isPlaying("idle"));  // still fading out

  for (int i = 0; i < 4; ++i) {
    player.crossFade("walk", 0.4f);
    player.update(0.05);
  }
  EXPECT_NEAR(weight("walk"), 1.0f, 1e-6f);
  // A clip that has faded out completely is stopped, not kept at weight 0.
  EXPECT_FALSE(player.isPlaying("idle"));
  EXPECT_NEAR(bodyX(), 10.0f, 1e-4f);
}

TEST_F(AnimPlayer, CrossFadeUsesTheDefaultFadeTime) {
  player.play("idle");
  player.crossFade("walk");
  // Half the weight after 0.15 s means a default fade of 0.3 s.
  player.update(0.15);
  EXPECT_NEAR(weight("walk"), 0.5f, 1e-5f);
  player.update(0.15);
  EXPECT_NEAR(weight("walk"), 1.0f, 1e-5f);
  EXPECT_FALSE(player.isPlaying("idle"));
}

TEST_F(AnimPlayer, CrossFadeBackMidwayTurnsTheFadeAround) {
  player.play("idle");
  player.crossFade("walk", 0.4f);
  player.update(0.1);
  EXPECT_NEAR(weight("walk"), 0.25f, 1e-5f);
  // Back to idle: both fades turn round from where they are, at the same rate.
  player.crossFade("idle", 0.4f);
  // The rate is one full weight per 0.4 s, whatever distance is left, so 0.05 s moves both weights
  // by 0.125: idle from 0.75 to 0.875, walk from 0.25 to 0.125. Another 0.05 s takes walk to 0,
  // which stops it.
  player.update(0.05);
  EXPECT_NEAR(weight("idle"), 0.875f, 1e-5f);
  EXPECT_NEAR(weight("walk"), 0.125f, 1e-5f);
  EXPECT_NEAR(bodyX(), 1.25f, 1e-4f);
  player.update(0.05);
  EXPECT_FALSE(player.isPlaying("walk"));
  EXPECT_NEAR(bodyX(), 0.0f, 1e-4f);
}

TEST_F(AnimPlayer, FadeInFromNothingBlendsWithTheHeldPose) {
  // Nothing played before: the rest of the weight goes to the pose the node already has.
  player.crossFade("walk", 1.0f);
  // Walk has weight 0.25 and the node's held x is 0, so x = 0.25 * 10. Scaling walk up to fill the
  // whole weight would make the body jump to 10 at once.
  player.update(0.25);
  EXPECT_NEAR(bodyX(), 2.5f, 1e-4f);
}

// Game code may ask for the same clip frame after frame. Both play and crossFade must leave its
// time alone, or it would stay stuck near its first frame.
TEST_F(AnimPlayer, PlayingAClipThatPlaysDoesNotRestartIt) {
  player.play("run");
  player.update(0.4);
  player.play("run");
  EXPECT_NEAR(player.state("run")->time, 0.4, 1e-9);
  player.crossFade("run");
  player.update(0.1);
  EXPECT_NEAR(player.state("run")->time, 0.5, 1e-9);
  EXPECT_NEAR(bodyX(), 0.5f, 1e-5f);
}

TEST_F(AnimPlayer, StopRewindsSoTheNextPlayStartsOver) {
  player.play("run");
  player.update(0.4);
  player.stop("run");
  EXPECT_FALSE(player.isPlaying("run"));
  player.play("run");
  player.update(0.1);
  // Without the rewind the clip would go on from 0.4 s and x would be 0.5.
  EXPECT_NEAR(bodyX(), 0.1f, 1e-5f);
}

TEST_F(AnimPlayer, LoopingWrapsAndOnceEnds) {
  player.play("run");
  // The clip lasts 1 s, so 1.25 s of looping leaves a time of 0.25 in the second round.
  step(1.25, 5);
  EXPECT_TRUE(player.isPlaying("run"));
  EXPECT_NEAR(player.state("run")->time, 0.25, 1e-6);
  EXPECT_NEAR(bodyX(), 0.25f, 1e-5f);

  player.stop();
  player.setWrapMode("run", WrapMode::Once);
  player.play("run");
  step(1.25, 5);
  EXPECT_FALSE(player.isPlaying("run"));
  EXPECT_NEAR(bodyX(), 1.0f, 1e-5f);  // left on its last frame

  player.setWrapMode("run", WrapMode::ClampForever);
  player.play("run");
  step(3.0, 6);
  // Unlike Once, ClampForever keeps the clip playing after its end, so it goes on holding the last
  // frame.
  EXPECT_TRUE(player.isPlaying("run"));
  EXPECT_NEAR(bodyX(), 1.0f, 1e-5f);
}

TEST_F(AnimPlayer, SpeedTwoReachesThePoseInHalfTheTime) {
  struct Case {
    float speed;
    double seconds;
  };
  // Speed times seconds is 0.6 in all three cases, so the same pose is due. A new player per case
  // keeps the time of the previous one out.
  for (const Case c : {Case{1.0f, 0.6}, Case{2.0f, 0.3}, Case{0.5f, 1.2}}) {
    AnimationPlayer p(test::makeRig());
    p.setWrapMode("run", WrapMode::ClampForever);
    p.setSpeed("run", c.speed);
    p.play("run");
    for (int i = 0; i < 6; ++i) p.update(c.seconds / 6);
    EXPECT_NEAR(p.pose()[0].translation.x, 0.6f, 1e-5f) << "speed " << c.speed;
  }
}

TEST_F(AnimPlayer, SpeedDoesNotScaleTheFade) {
  player.setSpeed("walk", 4.0f);
  player.play("idle");
  player.crossFade("walk", 0.4f);
  player.update(0.2);
  // Fades run on real time. Scaled by the speed of 4, the 0.2 s would count as 0.8 s and the fade
  // would be over.
  EXPECT_NEAR(weight("walk"), 0.5f, 1e-5f);
}

TEST_F(AnimPlayer, HigherLayerOneShotOverridesAndGivesWay) {
  player.setLayer("attack", 1);
  player.setWrapMode("attack", WrapMode::Once);
  player.play("walk");
  player.update(0.1);
  EXPECT_FLOAT_EQ(bodyX(), 10.0f);

  player.play("attack");
  EXPECT_TRUE(player.isPlaying("walk"));  // another layer: not stopped
  player.update(0.25);
  // At full weight layer 1 leaves nothing for layer 0, so walk's x = 10 vanishes although walk is
  // still playing.
  EXPECT_NEAR(bodyX(), 0.0f, 1e-5f);
  EXPECT_NEAR(bodyY(), 5.0f, 1e-5f);
  EXPECT_NEAR(player.pose()[1].scale.x, 1.5f, 1e-5f);

  player.update(0.3);  // past the clip's 0.5 s
  EXPECT_FALSE(player.isPlaying("attack"));
  EXPECT_TRUE(player.isPlaying("walk"));
  // Once the attack has ended its weight is free again and walk shows through without having to be
  // started anew.
  EXPECT_NEAR(bodyX(), 10.0f, 1e-5f);
  EXPECT_NEAR(bodyY(), 0.0f, 1e-5f);
  // Only the attack moved the head's scale: it stays where the clip ended.
  EXPECT_NEAR(player.pose()[1].scale.x, 2.0f, 1e-5f);
}

TEST_F(AnimPlayer, HigherLayerFadingInSharesWithTheLowerLayer) {
  player.setLayer("attack", 1);
  player.play("walk");
  player.crossFade("attack", 0.5f);
  player.update(0.125);  // attack weight 0.25
  // The higher layer takes its 0.25 first and walk gets the remaining 0.75, hence x = 7.5. The
  // attack holds y = 5, so y = 0.25 * 5.
  EXPECT_NEAR(bodyX(), 7.5f, 1e-4f);
  EXPECT_NEAR(bodyY(), 1.25f, 1e-4f);
}

TEST_F(AnimPlayer, LayersBlendIndependently) {
  // A layer-1 clip on other nodes leaves layer 0 alone; play on layer 1 doesn't stop layer 0.
  player.setLayer("nod", 1);
  player.play("walk");
  player.play("nod");
  player.update(0.5);
  EXPECT_TRUE(player.isPlaying("walk"));
  EXPECT_FLOAT_EQ(bodyX(), 10.0f);
  EXPECT_NEAR(glm::degrees(glm::angle(player.pose()[1].rotation)), 45.0f, 1e-3f);
}

TEST_F(AnimPlayer, UnknownClipWarnsOncePerNameAndChangesNothing) {
  player.play("walk");
  player.crossFade("dance");
  player.crossFade("dance");
  player.play("dance");
  player.setSpeed("dance", 2.0f);
  player.play("sing");
  player.update(0.1);
  // Warnings are counted per name, not per call or per method: four calls with 'dance' give one
  // line.
  EXPECT_EQ(logs.count("'dance'"), 1);
  EXPECT_EQ(logs.count("'sing'"), 1);
  EXPECT_TRUE(logs.contains("model 'rig' has no clip 'dance'", LogLevel::Warning));
  EXPECT_TRUE(player.isPlaying("walk"));
  EXPECT_FALSE(player.isPlaying("dance"));
  EXPECT_EQ(player.state("dance"), nullptr);
  EXPECT_FLOAT_EQ(bodyX(), 10.0f);
}

// With no time to fade over, the switch is complete within the call, just as with play.
TEST_F(AnimPlayer, ZeroFadeIsAHardPlay) {
  player.play("idle");
  player.crossFade("walk", 0.0f);
  EXPECT_FALSE(player.isPlaying("idle"));
  EXPECT_FLOAT_EQ(weight("walk"), 1.0f);
}

TEST_F(AnimPlayer, BadTimeStepsAreIgnored) {
  player.play("run");
  player.update(0.25);
  player.update(-1.0);
  // A NaN added to the clip time would stay there and spoil the later poses, so the step has to be
  // dropped before it is added.
  player.update(std::nan(""));
  EXPECT_NEAR(player.state("run")->time, 0.25, 1e-9);
}

// A player without a model has no nodes, so its pose is empty, and a clip request ends in the
// usual warning.
TEST(AnimPlayerModel, NullOrClipLessModelIsHarmless) {
  test::LogCapture logs;
  AnimationPlayer p(nullptr);
  p.play("idle");
  p.update(0.1);
  EXPECT_TRUE(p.pose().empty());
  EXPECT_EQ(logs.count("no clip 'idle'"), 1);
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

TEST(AnimPlayerSettings, PlaysAutomaticallyAndUsesTheDefaultWrapMode) {
  test::LogCapture logs;
  AnimationPlayerSettings settings;
  settings.playAutomatically = "run";
  settings.defaultWrapMode = WrapMode::Once;
  AnimationPlayer p(test::makeRig(), settings);
  EXPECT_TRUE(p.isPlaying("run"));
  // The default wrap mode reaches clips that weren't started automatically too.
  EXPECT_EQ(p.state("walk")->wrapMode, WrapMode::Once);
  p.setSpeed("run", 0.3f);  // a slowed death clip
  p.update(1.0);
  EXPECT_NEAR(p.pose()[0].translation.x, 0.3f, 1e-5f);
  // The clip time would be 0.3 + 3 * 0.3 = 1.2, past the 1 s end, so the clip stops on its last
  // frame.
  p.update(3.0);
  EXPECT_FALSE(p.isPlaying("run"));
  EXPECT_NEAR(p.pose()[0].translation.x, 1.0f, 1e-5f);
}

TEST(AnimPlayerSettings, ActionClipMovedToAHigherLayerAfterPlay) {
  // The checkpoint way: play at once (stopping layer 0), then lift the clip to layer 2;
  // the locomotion cross-fade of the next frame brings layer 0 back underneath.
  test::LogCapture logs;
  AnimationPlayer p(test::makeRig());
  p.setWrapMode("attack", WrapMode::Once);
  p.play("walk");
  p.update(0.1);
  p.play("attack");
  // This must come before the cross-fade: on the same layer, crossFade("walk") would fade the
  // attack out. Changing the layer doesn't interrupt the clip.
  p.setLayer("attack", 2);
  EXPECT_FALSE(p.isPlaying("walk"));
  p.crossFade("walk");
  p.update(0.1);
  EXPECT_TRUE(p.isPlaying("attack"));
  EXPECT_NEAR(p.pose()[0].translation.y, 5.0f, 1e-5f);
  p.update(0.5);
  EXPECT_FALSE(p.isPlaying("attack"));
  EXPECT_NEAR(p.pose()[0].translation.x, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// Channels refer to nodes by index, so an index copied as it is would move the wrong node. Here
// the rig's body is 0 and its head 1, while the target has them the other way round.
TEST(AnimClipSharing, ClipsMoveToNodesOfTheSameName) {
  test::LogCapture logs;
  // The target names its nodes in another order and lacks nothing but "tail".
  auto target = std::make_shared<ModelAsset>();
  target->path = "skin2";
  target->nodes.resize(2);
  target->nodes[0].name = "head";
  target->nodes[1].name = "body";
  target->nodes[0].parent = 1;
  ASSERT_EQ(target->finishHierarchy(), "");
  target->clips.push_back(test::clip("idle", {}));

  auto source = std::make_shared<ModelAsset>(*test::makeRig());
  source->nodes.push_back({});
  source->nodes.back().name = "tail";
  // Node 2 is the added tail, which the target lacks. That channel has to be dropped while the
  // body channel of the same clip survives.
  source->clips.push_back(test::clip(
      "wag", {test::channel(2, AnimPath::Scale, {0, 1}, {glm::vec4(1), glm::vec4(2)}),
              test::channel(0, AnimPath::Translation, {0, 1}, {glm::vec4(0), glm::vec4(0, 3, 0, 0)})}));

  const auto merged = withClipsFrom(*target, *source);
  EXPECT_EQ(merged->nodes.size(), 2u);
  EXPECT_EQ(logs.count("clip 'idle' exists already"), 1);
  EXPECT_EQ(logs.count("no node 'tail'"), 1);
  const AnimationClip* nod = merged->findClip("nod");
  ASSERT_NE(nod, nullptr);
  EXPECT_EQ(nod->channels[0].node, 0);  // "head" is node 0 here
  const AnimationClip* wag = merged->findClip("wag");
  ASSERT_NE(wag, nullptr);
  ASSERT_EQ(wag->channels.size(), 1u);
  EXPECT_EQ(wag->channels[0].node, 1);

  AnimationPlayer p(merged);
  p.play("wag");
  p.update(0.5);
  // Playing the merged clip shows that the new index reaches the right node: halfway to y = 3, on
  // node 1.
  EXPECT_NEAR(p.pose()[1].translation.y, 1.5f, 1e-5f);
  EXPECT_EQ(target->clips.size(), 1u);  // the original is left alone
}

}  // namespace
}  // namespace bt
