/*
 * Runs an Animator, which picks the clip to play from named states, transitions and bool
 * parameters, and checks the current state and the resulting pose. Setting a parameter is followed
 * by an update, in which the transition is taken and the new clip starts to advance, while play
 * enters a state directly. The panel model's clips move one node over known distances, so its x or
 * scale tells how far the active clip has run. The last tests use small controllers of their own
 * for clip-end transitions, fades and broken descriptions.
 */
#include <gtest/gtest.h>

#include "TestRig.h"
#include "platform/anim/Animator.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

using test::channel;
using test::clip;

// One UI node that slides between x = -200 (off screen) and x = 0, and pulses.
std::shared_ptr<const ModelAsset> panelModel() {
  auto m = std::make_shared<ModelAsset>();
  m->path = "panel";
  m->nodes.resize(1);
  m->nodes[0].name = "MiniMap";
  // The rest position equals the off-screen end of the slides, so a state without a clip leaves
  // the panel hidden.
  m->nodes[0].rest.translation = {-200, 0, 0};
  (void)m->finishHierarchy();
  const glm::vec4 off(-200, 0, 0, 0), on(0.0f);
  // 200 units in 0.5 s: a quarter of a second into either slide puts x at -100.
  m->clips.push_back(clip("slideIn", {channel(0, AnimPath::Translation, {0, 0.5f}, {off, on})}));
  m->clips.push_back(clip("slideOut", {channel(0, AnimPath::Translation, {0, 0.5f}, {on, off})}));
  m->clips.push_back(clip("pulse", {channel(0, AnimPath::Scale, {0, 0.5f, 1}, {glm::vec4(1), glm::vec4(2), glm::vec4(1)})}));
  return m;
}

AnimatorControllerDef minimapController() {
  AnimatorControllerDef d;
  // A state is its name, its clip and whether it loops. Hidden has an empty clip name and plays
  // nothing.
  d.states = {{"Hidden", "", false},
              {"Show", "slideIn", false},
              {"Hide", "slideOut", false},
              {"StopRateUs", "pulse", true}};
  // A transition names the source, the target, the parameter and the value it must have. The empty
  // source matches whatever state is current, so Show can be reached from Hidden as well as from
  // Hide.
  d.transitions = {{"", "Show", "mapshow", true}, {"Show", "Hide", "mapshow", false}};
  d.parameters = {{"mapshow", false}};
  d.defaultState = "Hidden";
  return d;
}

class AnimAnimator : public ::testing::Test {
 protected:
  float x() const { return animator.pose()[0].translation.x; }
  void step(double seconds, int frames) {
    for (int i = 0; i < frames; ++i) animator.update(seconds / frames);
  }

  test::LogCapture logs;
  Animator animator{panelModel(), minimapController()};
};

TEST_F(AnimAnimator, StartsInTheDefaultStateAtRest) {
  EXPECT_EQ(animator.currentState(), "Hidden");
  EXPECT_FALSE(animator.getBool("mapshow"));
  step(1.0, 4);
  EXPECT_EQ(animator.currentState(), "Hidden");
  EXPECT_FLOAT_EQ(x(), -200.0f);
}

TEST_F(AnimAnimator, BoolParameterDrivesShowAndHide) {
  animator.setBool("mapshow", true);
  EXPECT_TRUE(animator.getBool("mapshow"));
  // One update both takes the transition and advances the new clip by 0.25 s, so the panel is
  // already halfway in.
  animator.update(0.25);
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_NEAR(x(), -100.0f, 1e-3f);

  // A non-looping state holds its last frame, and a true parameter doesn't re-enter it.
  step(2.0, 8);
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_NEAR(x(), 0.0f, 1e-3f);
  // The clip is held at its end and still counts as playing. Re-entering Show while the parameter
  // stays true would slide the panel in again.
  EXPECT_TRUE(animator.player().isPlaying("slideIn"));

  animator.setBool("mapshow", false);
  animator.update(0.5);
  EXPECT_EQ(animator.currentState(), "Hide");
  EXPECT_NEAR(x(), -200.0f, 1e-3f);

  // Back in: the clip starts over from its beginning.
  animator.setBool("mapshow", true);
  // A step of zero takes the transition without moving time on, so x shows the clip's very first
  // frame. A clip resumed at its old end would give 0.
  animator.update(0.0);
  EXPECT_EQ(animator.currentState(), "Show");
  EXPECT_NEAR(x(), -200.0f, 1e-3f);
}

TEST_F(AnimAnimator, PlayEntersAStateByName) {
  animator.play("StopRateUs");
  EXPECT_EQ(animator.currentState(), "StopRateUs");
  step(1.25, 5);  // looping: a quarter into its second round
  EXPECT_NEAR(animator.pose()[0].scale.x, 1.5f, 1e-4f);
  animator.play("StopRateUs");  // already there: keeps going
  // A restart would have put the time back to 0.
  EXPECT_NEAR(animator.player().state("pulse")->time, 0.25, 1e-6);
}

TEST_F(AnimAnimator, UnknownStateWarnsOnceAndChangesNothing) {
  animator.play("Nope");
  animator.play("Nope");
  EXPECT_EQ(animator.currentState(), "Hidden");
  EXPECT_EQ(logs.count("no state 'Nope'"), 1);
}

TEST_F(AnimAnimator, UndeclaredParametersReadFalse) {
  EXPECT_FALSE(animator.getBool("other"));
  // Setting an undeclared parameter creates it, but no transition asks for it, so the state stays.
  animator.setBool("other", true);
  EXPECT_TRUE(animator.getBool("other"));
  animator.update(0.1);
  EXPECT_EQ(animator.currentState(), "Hidden");
}

TEST(AnimAnimatorDef, TransitionWithoutParameterFiresWhenTheClipEnds) {
  test::LogCapture logs;
  AnimatorControllerDef d;
  d.states = {{"Show", "slideIn", false}, {"Idle", "pulse", true}};
  // With an empty parameter name the end of the clip is the condition. slideIn lasts 0.5 s: at
  // 0.45 s Show must still be current, at 0.55 s the clip is over.
  d.transitions = {{"Show", "Idle", "", true}};
  Animator a(panelModel(), d);
  EXPECT_EQ(a.currentState(), "Show");  // the first state when no default is named
  a.update(0.25);
  a.update(0.2);
  EXPECT_EQ(a.currentState(), "Show");
  a.update(0.1);
  // The zero step gives the transition one more update to be taken in without adding time.
  a.update(0.0);
  EXPECT_EQ(a.currentState(), "Idle");
}

TEST(AnimAnimatorDef, FadedTransitionBlends) {
  test::LogCapture logs;
  AnimatorControllerDef d;
  d.states = {{"Shown", "slideIn", false}, {"Gone", "slideOut", false}};
  // The last field is the fade time in seconds. Shown keeps holding x = 0 during the fade and
  // contributes the other half of the weight.
  d.transitions = {{"Shown", "Gone", "away", true, 0.2f}};
  Animator a(panelModel(), d);
  a.update(1.0);  // Shown at x = 0
  a.setBool("away", true);
  a.update(0.1);  // half faded: slideOut at 0.1 s gives -40, weight 0.5
  EXPECT_EQ(a.currentState(), "Gone");
  EXPECT_NEAR(a.pose()[0].translation.x, -20.0f, 1e-3f);
}

TEST(AnimAnimatorDef, BrokenDescriptionsAreReportedAndSurvive) {
  test::LogCapture logs;
  AnimatorControllerDef d;
  d.states = {{"A", "missingClip", true}};
  // Neither 'B' nor 'Z' is a state, so both transitions are reported. The unknown default falls
  // back to the first state, A, whose missing clip leaves the node at rest.
  d.transitions = {{"A", "B", "go", true}, {"Z", "A", "go", true}};
  d.defaultState = "Q";
  Animator a(panelModel(), d);
  EXPECT_TRUE(logs.contains("'A' -> 'B'", LogLevel::Warning));
  EXPECT_TRUE(logs.contains("'Z' -> 'A'", LogLevel::Warning));
  EXPECT_TRUE(logs.contains("default state 'Q'", LogLevel::Warning));
  EXPECT_TRUE(logs.contains("no clip 'missingClip'", LogLevel::Warning));
  // This meets the condition of the bad transitions and shows that they don't lead anywhere.
  a.setBool("go", true);
  a.update(0.1);
  EXPECT_EQ(a.currentState(), "A");
  EXPECT_FLOAT_EQ(a.pose()[0].translation.x, -200.0f);

  // With no states at all there is nothing to enter, and the current state's name is empty.
  Animator empty(panelModel(), AnimatorControllerDef{});
  empty.update(0.1);
  EXPECT_EQ(empty.currentState(), "");
}

}  // namespace
}  // namespace bt
