/*
 * Runs small scenes through the world and checks three things: clips played by Animation on a
 * model, clips and states run by Animator, and how models are found and placed. A test writes its
 * scene as text, loads it, steps it with frames(), which advances 1/60 s of game time per frame,
 * and then reads weights, clip times, poses or transforms. Where a pose has no simple expected
 * value, a second rabbit named Reference plays the plain clip and serves as the yardstick. Frame
 * counts are chosen against clip and fade lengths, so changing one means recalculating the other.
 */
#include "WorldTestSupport.h"

namespace bt::test {
namespace {

// Returns one bare scene object with no enclosing array, so callers join several with a comma.
// Name and clip go into the text unescaped and must not contain quotes or backslashes.
std::string rabbit(const std::string& name, const std::string& clip, Vec3 pos = Vec3(0.0f)) {
  return R"({ "name": ")" + name + R"(", "position": [)" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " +
         std::to_string(pos.z) + R"(], "components": [
      { "type": "Model", "fields": { "model": "rabbit" } },
      { "type": "Animation", "fields": { "clip": ")" + clip + R"(" } } ] })";
}

// Compares translation and rotation node by node; lists of different length differ. The tolerance
// works per axis for translation. For rotation it limits the dot product, which is the cosine of
// half the angle between the two, so 1e-4 admits about 1.6 degrees and 1e-3 about 5.
bool samePose(std::span<const NodeTransform> a, std::span<const NodeTransform> b, float tol = 1e-4f) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (glm::any(glm::greaterThan(glm::abs(a[i].translation - b[i].translation), Vec3(tol)))) return false;
    // A quaternion and its negative describe the same rotation, hence the absolute value; without
    // it equal poses could be reported as different.
    if (std::abs(glm::dot(a[i].rotation, b[i].rotation)) < 1.0f - tol) return false;
  }
  return true;
}

struct WorldAnimation : WorldTest {};

TEST_F(WorldAnimation, DefaultClipPlaysAutomaticallyAndCrossFadeShiftsTheWeight) {
  load(rabbit("Rabbit", "idle"));
  auto& anim = get<Animation>("Rabbit");
  EXPECT_TRUE(anim.IsPlaying("idle"));
  frames(6);
  anim.CrossFade("walk", 0.5f);
  // 15 frames are 0.25 s of the 0.5 s fade. One frame shifts the weight by about 0.033, so the
  // 0.05 tolerance forgives a start that is one frame early or late.
  frames(15);  // half the fade
  EXPECT_NEAR(anim["walk"].weight(), 0.5f, 0.05f);
  EXPECT_NEAR(anim["idle"].weight(), 0.5f, 0.05f);
  // Makes 31 frames in all, one more than the fade's 30, so rounding in the frame steps cannot
  // leave it just short of full weight.
  frames(16);
  EXPECT_NEAR(anim["walk"].weight(), 1.0f, 1e-4f);
  EXPECT_FALSE(anim.IsPlaying("idle"));
  EXPECT_TRUE(anim.IsPlaying("walk"));
}

TEST_F(WorldAnimation, CrossFadeWithoutATimeUsesTheDefaultFade) {
  load(rabbit("Rabbit", "idle"));
  auto& anim = get<Animation>("Rabbit");
  anim.CrossFade("run");  // 0.3 s
  // Half of 0.3 s is 9 frames; the 10 that follow bring the total to 19, one past the end of the
  // fade.
  frames(9);
  EXPECT_NEAR(anim["run"].weight(), 0.5f, 0.05f);
  frames(10);
  EXPECT_FALSE(anim.IsPlaying("idle"));
}

TEST_F(WorldAnimation, LayerOneOneShotHidesLayerZeroThenGivesWay) {
  // Both rabbits start the same walk in the same load and therefore stay in phase. Their different
  // positions do not matter, because the poses are compared without the object's placement.
  load(rabbit("Rabbit", "walk") + "," + rabbit("Reference", "walk", {3, 0, 0}));
  auto& anim = get<Animation>("Rabbit");
  auto& model = get<Model>("Rabbit");
  auto& reference = get<Model>("Reference");
  anim["attack"].layer = 1;
  anim["attack"].wrapMode = WrapMode::Once;
  EXPECT_EQ(int(anim["attack"].layer), 1);
  frames(10);
  // A precondition for what follows: unless the poses agree before the attack, a later difference
  // would say nothing about the layer.
  ASSERT_TRUE(samePose(model.pose(), reference.pose()));
  anim.Play("attack");
  frames(6);
  // 0.1 s into the attack both clips count as playing. The walk is covered by the higher layer,
  // not stopped, and the attack has full weight at once because Play does not fade.
  EXPECT_TRUE(anim.IsPlaying("attack"));
  EXPECT_TRUE(anim.IsPlaying("walk"));
  EXPECT_FLOAT_EQ(anim["attack"].weight(), 1.0f);
  EXPECT_FALSE(samePose(model.pose(), reference.pose()));
  frames(30);  // past the 0.5 s clip
  EXPECT_FALSE(anim.IsPlaying("attack"));
  EXPECT_TRUE(anim.IsPlaying("walk"));
  // The match also shows that the walk's time kept running while it was hidden; had it paused for
  // the attack, it would now lag behind Reference.
  EXPECT_TRUE(samePose(model.pose(), reference.pose()));
}

TEST_F(WorldAnimation, PerStateSpeedScalesClipTime) {
  load(rabbit("Rabbit", "walk"));
  auto& anim = get<Animation>("Rabbit");
  anim["walk"].speed = 2.0f;
  EXPECT_FLOAT_EQ(float(anim["walk"].speed), 2.0f);
  const double before = anim["walk"].time;
  frames(9);
  // 9 frames are 0.15 s of game time, which speed 2 turns into 0.3 s of clip time.
  EXPECT_NEAR(double(anim["walk"].time) - before, 2.0 * 9.0 / 60.0, 1e-4);
}

TEST_F(WorldAnimation, PlayKeepsARunningClipWhereItIsAndTimeScaleZeroFreezesIt) {
  load(rabbit("Rabbit", "walk"));
  auto& anim = get<Animation>("Rabbit");
  frames(12);
  const double t = anim["walk"].time;
  anim.Play("walk");
  // No frame runs between the two readings, so exact equality is fair: a restart would have put
  // the time back to the beginning.
  EXPECT_DOUBLE_EQ(double(anim["walk"].time), t);
  world->setTimeScale(0.0f);
  // The frames still run, but with the time scale at zero they add nothing to the clip time.
  frames(10);
  EXPECT_DOUBLE_EQ(double(anim["walk"].time), t);
}

TEST_F(WorldAnimation, UnknownClipIsHarmless) {
  load(rabbit("Rabbit", "idle"));
  auto& anim = get<Animation>("Rabbit");
  EXPECT_FALSE(anim.Play("moonwalk"));
  EXPECT_TRUE(anim.IsPlaying("idle"));
  // Indexing with an unknown name still yields a usable state object. Writes to it are dropped,
  // which is why speed reads back as 0 and not 3 below.
  EXPECT_FALSE(anim["moonwalk"].exists());
  anim["moonwalk"].speed = 3.0f;
  EXPECT_FLOAT_EQ(float(anim["moonwalk"].speed), 0.0f);
}

TEST_F(WorldAnimation, NodeMatricesPlaceTheModelAtItsObject) {
  load(rabbit("Rabbit", "", {1, 2, 3}));
  auto& model = get<Model>("Rabbit");
  ASSERT_NE(model.asset(), nullptr);
  const auto& m = model.nodeMatrices();
  ASSERT_EQ(m.size(), model.asset()->nodes.size());
  const int root = model.asset()->findNode("Rabbit");
  // A negative index would become a huge one in the casts below, so the test has to stop here.
  ASSERT_GE(root, 0);
  // Column 3 of a glm matrix holds the translation. The expected point is simply object position
  // plus the root's rest offset because the object is neither rotated nor scaled.
  const Vec3 p(m[std::size_t(root)][3]);
  const Vec3 rest = model.asset()->nodes[std::size_t(root)].rest.translation;
  EXPECT_NEAR(glm::distance(p, Vec3(1, 2, 3) + rest), 0.0f, 1e-4f);
}

TEST_F(WorldAnimation, ModelNamesResolveLikeMeshRendererNames) {
  makeWorld();
  auto& models = services->models();
  EXPECT_EQ(models.resolve("rabbit"), assetDir() / "models" / "rabbit.glb");
  EXPECT_EQ(models.resolve("rabbit.glb"), assetDir() / "models" / "rabbit.glb");
  EXPECT_EQ(models.resolve("models/rabbit.glb"), assetDir() / "models" / "rabbit.glb");
  // Different spellings must lead to one and the same asset, not to one copy per spelling.
  EXPECT_EQ(models.get("rabbit"), models.get("models/rabbit.glb"));
}

TEST_F(WorldAnimation, MissingModelIsReportedAndLeavesTheComponentInert) {
  // Has to come before the load, since the missing model may be reported while the scene is being
  // built.
  logs.allowAnyErrors();
  load(R"({ "name": "Ghost", "components": [ { "type": "Model", "fields": { "model": "no_such_model" } },
            { "type": "Animation", "fields": { "clip": "idle" } } ] })");
  auto& anim = get<Animation>("Ghost");
  EXPECT_FALSE(anim.Play("idle"));
  frames(2);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_TRUE(get<Model>("Ghost").nodeMatrices().empty());
}

// The minimap frame: slides in on "mapshow", out again when it is cleared.
constexpr const char* kMiniMap = R"({ "name": "MiniMap", "position": [-200, 0, 0], "components": [
  { "type": "Animator", "fields": {
      "clips": [ { "name": "in", "times": [0, 0.5], "positions": [[-200, 0, 0], [0, 0, 0]] },
                 { "name": "out", "times": [0, 0.5], "positions": [[0, 0, 0], [-200, 0, 0]] },
                 { "name": "wobble", "times": [0, 0.25], "rotations": [[0, 0, 0], [0, 0, 20]] } ],
      "states": [ { "name": "Hidden" }, { "name": "In", "clip": "in" }, { "name": "Out", "clip": "out" },
                  { "name": "StopRateUs", "clip": "wobble" } ],
      "transitions": [ { "from": "Hidden", "to": "In", "parameter": "mapshow", "value": true },
                       { "from": "Out", "to": "In", "parameter": "mapshow", "value": true },
                       { "from": "In", "to": "Out", "parameter": "mapshow", "value": false } ],
      "parameters": [ { "name": "mapshow", "value": false } ] } } ] })";

// The slide covers 200 units in 0.5 s, about 6.7 per frame. After 15 frames x should be near -100,
// and the tolerance of 10 allows for one frame of delay in taking the transition. The longer waits
// of 30 and 40 frames run past the clip's end and show that its last key is held.
TEST_F(WorldAnimation, AnimatorBoolTransitionMovesTheObject) {
  load(kMiniMap);
  auto& animator = get<AnimatorComponent>("MiniMap");
  Transform& t = object("MiniMap").transform();
  frames(5);
  EXPECT_EQ(animator.currentState(), "Hidden");
  EXPECT_FLOAT_EQ(t.localPosition().x, -200.0f);
  animator.SetBool("mapshow", true);
  EXPECT_TRUE(animator.GetBool("mapshow"));
  frames(15);
  EXPECT_EQ(animator.currentState(), "In");
  EXPECT_NEAR(t.localPosition().x, -100.0f, 10.0f);
  frames(30);
  EXPECT_NEAR(t.localPosition().x, 0.0f, 1e-3f);
  animator.SetBool("mapshow", false);
  frames(40);
  EXPECT_EQ(animator.currentState(), "Out");
  EXPECT_NEAR(t.localPosition().x, -200.0f, 1e-3f);
}

TEST_F(WorldAnimation, AnimatorPlaysANamedStateAndKeepsUnanimatedParts) {
  load(kMiniMap);
  auto& animator = get<AnimatorComponent>("MiniMap");
  Transform& t = object("MiniMap").transform();
  // No transition leads to this state, so Play is the way in. Its clip lasts 0.25 s and 20 frames
  // are 0.33 s, so the rotation rests on its last key. The clip has no position keys, and x must
  // stay at the authored -200.
  animator.Play("StopRateUs");
  frames(20);
  EXPECT_EQ(animator.currentState(), "StopRateUs");
  EXPECT_NEAR(t.localEulerAngles().z, 20.0f, 0.01f);
  EXPECT_FLOAT_EQ(t.localPosition().x, -200.0f);
}

TEST_F(WorldAnimation, AnimatorOnAUiElementMovesItsAnchoredPosition) {
  load(R"({ "name": "MiniMap", "position": [7, 8, 9], "components": [
      { "type": "RectTransform", "fields": { "anchoredPosition": [-300, 40] } },
      { "type": "Animator", "fields": {
          "clips": [ { "name": "in", "times": [0, 0.5], "positions": [[-300, 40, 0], [-20, 40, 0]] } ],
          "states": [ { "name": "Hidden" }, { "name": "In", "clip": "in" } ],
          "transitions": [ { "from": "Hidden", "to": "In", "parameter": "mapshow" } ] } } ] })");
  auto& rect = get<RectTransform>("MiniMap");
  frames(3);
  EXPECT_EQ(rect.anchoredPosition, Vec2(-300, 40));
  // The scene declares no parameter list and the transition names no value; setting the parameter
  // to true is still enough to trigger it.
  get<AnimatorComponent>("MiniMap").SetBool("mapshow", true);
  frames(40);
  EXPECT_NEAR(rect.anchoredPosition.x, -20.0f, 1e-3f);
  EXPECT_NEAR(rect.anchoredPosition.y, 40.0f, 1e-3f);
  // On an object with a RectTransform the clip's positions go to anchoredPosition, so the authored
  // transform position must come through exactly unchanged.
  EXPECT_EQ(object("MiniMap").transform().localPosition(), Vec3(7, 8, 9));
}

TEST_F(WorldAnimation, AnimatorOnAModelPosesItsNodes) {
  load(R"({ "name": "Rabbit", "components": [ { "type": "Model", "fields": { "model": "rabbit" } },
            { "type": "Animator", "fields": {
              "states": [ { "name": "Idle", "clip": "idle", "loop": true }, { "name": "Walk", "clip": "walk", "loop": true } ],
              "transitions": [ { "to": "Walk", "parameter": "moving" }, { "to": "Idle", "parameter": "moving", "value": false } ] } } ] },
          )" + rabbit("Reference", "walk"));
  auto& animator = get<AnimatorComponent>("Rabbit");
  // Set before the first frame, so that the walk starts practically together with Reference's.
  // Neither transition names a source state, and the one to Walk is taken from Idle. The wider
  // pose tolerance below leaves room for a small difference in phase.
  animator.SetBool("moving", true);
  frames(12);
  EXPECT_EQ(animator.currentState(), "Walk");
  EXPECT_TRUE(samePose(get<Model>("Rabbit").pose(), get<Model>("Reference").pose(), 1e-3f));
}

}  // namespace
}  // namespace bt::test
