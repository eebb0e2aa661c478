/*
 * Samples single channels at chosen times and compares the result with hand-worked values, then
 * checks what clip validation reports and how a clip's duration is found. Channels come from the
 * test helper `channel`, go straight into sampleChannel or are wrapped in a clip for validateClip.
 * Samples come back as a vec4, so the rotation tests turn them into a quaternion through angleOf
 * before comparing. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "TestRig.h"
#include "platform/anim/AnimationClip.h"

namespace bt {
namespace {

using test::channel;

// One row of the table below: sample at t with the given interpolation and expect this x. The
// channel itself is the same for all rows.
struct SampleCase {
  Interpolation interp;
  float t;
  float expected;
};

class AnimSamplingTranslation : public ::testing::TestWithParam<SampleCase> {};

// Keys at 1 s (x = 0), 2 s (x = 10) and 4 s (x = 20).
TEST_P(AnimSamplingTranslation, MatchesKeyframes) {
  const SampleCase& c = GetParam();
  const AnimationChannel ch = channel(0, AnimPath::Translation, {1, 2, 4},
                                      {glm::vec4(0.0f), glm::vec4(10, 0, 0, 0), glm::vec4(20, 0, 0, 0)}, c.interp);
  EXPECT_NEAR(sampleChannel(ch, c.t).x, c.expected, 1e-5f) << "t = " << c.t;
}

// The gaps between keys differ, 1 s and then 2 s, so the blend factor has to be taken from the
// actual gap. Linear at 3.0 is (3 - 2) / (4 - 2) = 0.5 of the way from 10 to 20, which gives 15.
// The Step rows at 1.999 and 2.0 pin the switch to the key time itself.
INSTANTIATE_TEST_SUITE_P(AnimKeys, AnimSamplingTranslation,
                         ::testing::Values(SampleCase{Interpolation::Linear, 0.0f, 0.0f},   // before the first key
                                           SampleCase{Interpolation::Linear, 1.5f, 5.0f},
                                           SampleCase{Interpolation::Linear, 2.0f, 10.0f},  // on a key
                                           SampleCase{Interpolation::Linear, 3.0f, 15.0f},
                                           SampleCase{Interpolation::Linear, 9.0f, 20.0f},  // after the last
                                           SampleCase{Interpolation::Step, 1.5f, 0.0f},
                                           SampleCase{Interpolation::Step, 1.999f, 0.0f},
                                           SampleCase{Interpolation::Step, 2.0f, 10.0f},
                                           SampleCase{Interpolation::Step, 3.9f, 10.0f},
                                           SampleCase{Interpolation::Step, 4.0f, 20.0f}),
                         [](const auto& info) {
                           // The index keeps the names unique, which gtest demands, since the mode
                           // alone repeats: Linear0 to Linear4, then Step5 to Step9.
                           return std::string(info.param.interp == Interpolation::Step ? "Step" : "Linear") +
                                  std::to_string(info.index);
                         });

// The angle follows from w, so the sign of the quaternion shows: q at 45 degrees reads 45, but -q,
// the same rotation, reads 315.
float angleOf(const glm::vec4& xyzw) { return glm::degrees(glm::angle(quatFromXyzw(xyzw))); }

TEST(AnimSampling, LinearRotationIsSphericalAndTakesTheShortArc) {
  const glm::quat a(1, 0, 0, 0);
  const glm::quat b = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  AnimationChannel ch = channel(0, AnimPath::Rotation, {0, 1}, {xyzwFromQuat(a), xyzwFromQuat(b)});
  EXPECT_NEAR(angleOf(sampleChannel(ch, 0.5f)), 45.0f, 1e-3f);
  // Blending the components without normalising would shrink the result to a length of about 0.94
  // here, so this separates a spherical blend from a plain one.
  EXPECT_NEAR(glm::length(sampleChannel(ch, 0.3f)), 1.0f, 1e-5f);

  // -b is the same rotation as b; the blend must not swing the long way round.
  ch.values[1] = -xyzwFromQuat(b);
  // Without flipping the sign of one key, the halfway point would read 135 degrees instead of 45.
  EXPECT_NEAR(angleOf(sampleChannel(ch, 0.5f)), 45.0f, 1e-3f);
}

TEST(AnimSampling, StepRotationHoldsTheEarlierKey) {
  const glm::quat b = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const AnimationChannel ch =
      channel(0, AnimPath::Rotation, {0, 1}, {glm::vec4(0, 0, 0, 1), xyzwFromQuat(b)}, Interpolation::Step);
  EXPECT_NEAR(angleOf(sampleChannel(ch, 0.99f)), 0.0f, 1e-3f);
  EXPECT_NEAR(angleOf(sampleChannel(ch, 1.0f)), 90.0f, 1e-3f);
}

TEST(AnimSampling, CubicSplineUsesValuesAndTangents) {
  // (in-tangent, value, out-tangent) per key.
  const glm::vec4 z(0.0f);
  // Two keys carry six values, so the key values sit at indices 1 and 4 and the first key's
  // out-tangent at index 2. With zero tangents the curve is 4 * (3s^2 - 2s^3) with s = t / 2: t =
  // 0.5 gives s = 0.25 and x = 0.625.
  AnimationChannel ch = channel(0, AnimPath::Translation, {0, 2},
                                {z, z, z, z, glm::vec4(4, 0, 0, 0), z}, Interpolation::CubicSpline);
  EXPECT_NEAR(sampleChannel(ch, 0.0f).x, 0.0f, 1e-5f);
  EXPECT_NEAR(sampleChannel(ch, 1.0f).x, 2.0f, 1e-5f);  // flat tangents: symmetric ease
  EXPECT_NEAR(sampleChannel(ch, 0.5f).x, 4.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
  EXPECT_NEAR(sampleChannel(ch, 5.0f).x, 4.0f, 1e-5f);
  // An out-tangent of the first key pushes the curve up early.
  ch.values[2] = glm::vec4(8, 0, 0, 0);
  // Only the direction of the change is checked, not its size.
  EXPECT_GT(sampleChannel(ch, 0.5f).x, 4.0f * (3 * 0.0625f - 2 * 0.015625f));
}

// One key leaves no gap to blend over, so times before and after it must both give its value.
TEST(AnimSampling, SingleKeyIsConstant) {
  const AnimationChannel ch = channel(0, AnimPath::Scale, {0.5f}, {glm::vec4(3, 3, 3, 0)});
  EXPECT_FLOAT_EQ(sampleChannel(ch, 0.0f).x, 3.0f);
  EXPECT_FLOAT_EQ(sampleChannel(ch, 7.0f).x, 3.0f);
}

// A channel and a piece of the message it should cause. Matching only a piece leaves the rest of
// the wording free to change.
struct ValidateCase {
  const char* label;
  AnimationChannel channel;
  const char* fragment;  // empty: valid
};

TEST(AnimSampling, ValidateClipRejectsBrokenChannels) {
  const glm::vec4 v(0.0f);
  const ValidateCase cases[] = {
      {"valid", channel(1, AnimPath::Translation, {0, 1}, {v, v}), ""},
      {"node out of range", channel(2, AnimPath::Translation, {0, 1}, {v, v}), "node index"},
      {"negative node", channel(-1, AnimPath::Translation, {0, 1}, {v, v}), "node index"},
      {"no keys", channel(0, AnimPath::Translation, {}, {}), "no keyframes"},
      {"count mismatch", channel(0, AnimPath::Translation, {0, 1}, {v}), "1 values for 2 keyframes"},
      {"cubic needs three per key", channel(0, AnimPath::Translation, {0, 1}, {v, v}, Interpolation::CubicSpline),
       "2 values for 2 keyframes"},
      {"times not increasing", channel(0, AnimPath::Translation, {0, 1, 1}, {v, v, v}), "not increasing"},
      {"negative time", channel(0, AnimPath::Translation, {-1, 1}, {v, v}), "bad keyframe time"},
      {"nan value", channel(0, AnimPath::Translation, {0, 1}, {v, glm::vec4(NAN)}), "non-finite"},
  };
  for (const auto& c : cases) {
    AnimationClip clip = test::clip("c", {c.channel});
    // The node count of 2 makes 0 and 1 the valid indices, which is why the valid case uses node 1
    // and the out-of-range case node 2.
    const std::string e = validateClip(clip, 2);
    if (std::string(c.fragment).empty()) {
      // An empty string is the success result, so the valid case must match it exactly.
      EXPECT_EQ(e, "") << c.label;
    } else {
      EXPECT_NE(e.find(c.fragment), std::string::npos) << c.label << ": " << e;
      EXPECT_NE(e.find("clip 'c'"), std::string::npos) << c.label;
    }
  }
}

// The first channel ends at 0.5 s and the second at 1.75 s, so looking at the first channel alone
// would give the wrong duration.
TEST(AnimSampling, DurationIsTheLastKeyOverAllChannels) {
  const glm::vec4 v(0.0f);
  const AnimationClip c = test::clip("c", {channel(0, AnimPath::Translation, {0, 0.5f}, {v, v}),
                                           channel(1, AnimPath::Scale, {0.25f, 1.75f}, {v, v})});
  EXPECT_FLOAT_EQ(c.duration, 1.75f);
}

}  // namespace
}  // namespace bt
