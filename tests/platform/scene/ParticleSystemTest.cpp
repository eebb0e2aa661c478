/*
 * Steps a world at 60 frames per second and checks how many particles live, where they are and how
 * they fade. Settings that matter from the start, such as burst and seed, go in while the object
 * is switched off, because the burst comes the moment it is switched on. Stopping ends new births
 * only; live particles run out their lifetime.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/WorldKit.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct ParticleFixture : ::testing::Test {
  TypeRegistry types;
  LogCapture logs;
  std::unique_ptr<World> world;
  ParticleFixture() {
    registerKitComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
  }
  ParticleSystem& system(GameObject& o, float rate, float lifetime) {
    o.setActive(false);
    auto& p = o.addComponent<ParticleSystem>();
    p.emissionRate = rate;
    p.startLifetime = lifetime;
    o.setActive(true);
    return p;
  }
  void seconds(double s) {
    // Adding 0.5 rounds to the nearest step, so a product just below a whole number loses none:
    // 0.55 s is 33 steps.
    const int n = int(s * 60.0 + 0.5);
    for (int i = 0; i < n; ++i) world->step(1.0 / 60.0);
  }
};

TEST_F(ParticleFixture, StoppedSystemKeepsItsLiveParticlesUntilTheyFadeOut) {
  auto& marker = world->createObject("checkpoint");
  auto& child = world->createObject("sparks", &marker.transform());
  auto& p = system(marker, 20.0f, 1.0f);
  auto& c = system(child, 20.0f, 1.0f);
  seconds(2.0);
  ASSERT_NEAR(double(p.particleCount()), 20.0, 1.0);  // steady state: rate x lifetime

  p.Stop();  // with children
  EXPECT_FALSE(p.isEmitting());
  EXPECT_FALSE(c.isEmitting());
  const std::size_t atStop = p.particleCount();
  // Holds the lowest alpha, not an age. At 20 per second one particle is born every 0.05 s, so the
  // oldest is nearly through its second of life and must be under 0.1.
  float oldest = 1.0f;
  for (const auto& q : p.particles()) oldest = std::min(oldest, q.alpha());

  seconds(0.5);
  EXPECT_GT(p.particleCount(), 0u);
  EXPECT_LT(p.particleCount(), atStop);  // no new ones, the old ones die
  for (const auto& q : p.particles()) {
    // The youngest survivor was born just before the stop and is now about 0.5 s into a 1 s life;
    // 0.55 leaves a little room.
    EXPECT_LT(q.alpha(), 0.55f);  // every survivor is at least half way faded
    EXPECT_GT(q.alpha(), 0.0f);
  }
  EXPECT_TRUE(p.isAlive());
  EXPECT_LT(oldest, 0.1f);

  // 0.5 + 0.55 s is just past the 1 s lifetime of the last particle born.
  seconds(0.55);
  EXPECT_EQ(p.particleCount(), 0u);
  EXPECT_EQ(c.particleCount(), 0u);
  EXPECT_FALSE(p.isAlive());
}

TEST_F(ParticleFixture, StopWithoutChildrenLeavesTheChildEmitting) {
  auto& parent = world->createObject("p");
  auto& child = world->createObject("c", &parent.transform());
  auto& p = system(parent, 10.0f, 1.0f);
  auto& c = system(child, 10.0f, 1.0f);
  p.Stop(false);
  EXPECT_TRUE(c.isEmitting());
  p.Play();
  EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticleFixture, SameSeedSameParticles) {
  auto& a = world->createObject("a");
  auto& b = world->createObject("b");
  for (GameObject* o : {&a, &b}) {
    o->setActive(false);
    auto& p = o->addComponent<ParticleSystem>();
    // Has to be set before the object is switched on, when the burst is born.
    p.seed = 42;
    p.burst = 5;
    p.gravity = 1.0f;
    p.radius = 0.5f;
    o->setActive(true);
  }
  seconds(1.0);
  const auto& pa = a.getComponent<ParticleSystem>()->particles();
  const auto& pb = b.getComponent<ParticleSystem>()->particles();
  ASSERT_EQ(pa.size(), pb.size());
  ASSERT_GT(pa.size(), 5u);
  for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position) << i;
}

TEST_F(ParticleFixture, EmissionFollowsRateBurstDurationAndGravity) {
  auto& o = world->createObject("o");
  o.setActive(false);
  auto& p = o.addComponent<ParticleSystem>();
  p.emissionRate = 0.0f;
  p.burst = 3;
  p.looping = false;
  p.duration = 0.5f;
  // Longer than the test, so no particle of the burst dies and a count of 3 shows there was no
  // second burst.
  p.startLifetime = 10.0f;
  // With no start speed, gravity alone moves the particles. One second gives 10 - 4.905 = 5.095;
  // stepping at 1/60 s is off by about 0.5 x 9.81 / 60 = 0.08, inside the 0.1 allowed.
  p.startSpeed = 0.0f;
  p.gravity = 1.0f;
  o.transform().setPosition({0, 10, 0});
  o.setActive(true);
  EXPECT_EQ(p.particleCount(), 3u);  // the burst comes at once
  seconds(1.0);
  EXPECT_FALSE(p.isEmitting());  // one cycle only
  EXPECT_EQ(p.particleCount(), 3u);
  // Fell under 9.81 m/s² for a second (explicit Euler runs a little ahead).
  EXPECT_NEAR(p.particles()[0].position.y, 10.0f - 0.5f * 9.81f, 0.1f);
}

TEST_F(ParticleFixture, ParticlesStandStillAtTimeScaleZeroAndKeepWorldPositions) {
  auto& o = world->createObject("o");
  auto& p = system(o, 30.0f, 2.0f);
  seconds(0.5);
  world->setTimeScale(0.0f);
  // A copy, not a reference, or it would change along with the system.
  const auto before = p.particles();
  o.transform().translate({5, 0, 0});
  seconds(0.5);
  ASSERT_EQ(p.particleCount(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(p.particles()[i].position, before[i].position);
}

TEST_F(ParticleFixture, RendererParticlesCarryTheFadedAlpha) {
  auto& o = world->createObject("o");
  auto& p = system(o, 10.0f, 1.0f);
  p.startColor = {1.0f, 0.5f, 0.0f, 0.8f};
  p.startSize = 0.4f;
  seconds(1.0);
  std::vector<Particle> out;
  p.appendTo(out);
  ASSERT_EQ(out.size(), p.particleCount());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_FLOAT_EQ(out[i].color.a, p.particles()[i].alpha());
    EXPECT_LE(out[i].color.a, 0.8f);
    EXPECT_FLOAT_EQ(out[i].size, 0.4f);
  }
}

TEST_F(ParticleFixture, StopByNameFromSceneBindings) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Marker", "components": [ {"type": "ParticleSystem", "fields": {"emissionRate": 5, "seed": 7,
                                        "startColor": "#40ff40"}} ]}
  ]})"));
  auto* p = world->findObjectOfType<ParticleSystem>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isEmitting());
  // Goes by name, not through the C++ method, and has to end emission just as Stop() does.
  EXPECT_TRUE(p->callOperation("Stop"));
  EXPECT_FALSE(p->isEmitting());
}

}  // namespace
}  // namespace bt::test
