// The follow camera against a real collision world: what pulls it in, what it
// sees through, how it comes back out, and how it rises over a follower.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/WorldKit.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Collider.h"
#include "platform/world/WorldServices.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct CollisionZoom : ::testing::Test {
  TypeRegistry types;
  LogCapture logs;
  std::unique_ptr<World> world;
  std::shared_ptr<WorldServices> services;
  std::unique_ptr<WorldKit> kit;
  FollowCamera* follow = nullptr;
  GameObject* cam = nullptr;
  GameObject* player = nullptr;

  CollisionZoom() {
    registerKitComponents(types);
    registerWorldComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    WorldServicesSettings settings;
    settings.loadImages = false;
    services = installWorldServices(*world, settings);
    kit = std::make_unique<WorldKit>(*world);
  }
  ~CollisionZoom() override {
    world.reset();
    services.reset();
  }

  // The player at the origin, the camera 6 m behind a pivot 1.5 m up, looking
  // down +Z level with it, so it wants to stand at (0, 1.5, -6).
  void load(const std::string& extra) {
    std::string text = R"({"objects": [
      {"id": "player", "name": "Player", "tag": "Player", "components": [
        {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0, "center": [0, 0.5, 0]}}]},
      {"name": "MainCamera", "tag": "MainCamera", "components": [
        {"type": "Camera"},
        {"type": "FollowCamera", "fields": {"target": "player", "distance": 6, "minDistance": 3, "maxDistance": 9,
                                            "targetHeight": 1.5, "minVerticalAngle": -30, "maxVerticalAngle": 60}}]})";
    if (!extra.empty()) text += "," + extra;
    text += "]}";
    ASSERT_TRUE(world->loadSceneFromText(text));
    cam = world->findObject("MainCamera");
    player = world->findObject("Player");
    follow = cam->getComponent<FollowCamera>();
  }
  void frame() { world->step(1.0 / 60.0); }
  Vec3 pivot() const { return player->transform().position() + Vec3(0, follow->targetHeight, 0); }
  float camDistance() const { return glm::length(cam->transform().position() - pivot()); }
  // Whether the near-plane sphere at the camera overlaps something solid (the player aside).
  bool nearPlaneInsideSomething() const {
    RaycastHit hit;
    Physics& physics = services->physics();
    return physics.SphereCast(cam->transform().position(), follow->probeRadius() * 0.98f, kForward, hit, 0.0f,
                              player->getComponent<Collider>());
  }
};

struct Obstacle {
  const char* name;
  const char* object;  // scene object, named "Thing", between pivot and camera
  bool pullsIn;
  float frontZ;        // where its face toward the camera is
};

class Obstacles : public CollisionZoom, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(Obstacles, LevelGeometryPullsTheCameraInFrontOfItAndTheRestIsSeenThrough) {
  const Obstacle o = GetParam();
  load(o.object);
  frame();
  if (!o.pullsIn) {
    EXPECT_NEAR(camDistance(), 6.0f, 1e-3f);
    return;
  }
  // In front of it in the very first frame, the near plane clear of it.
  const float clear = pivot().z - o.frontZ - follow->probeRadius() - follow->wallOffset;
  EXPECT_NEAR(camDistance(), clear, 0.06f);
  EXPECT_GT(cam->transform().position().z, o.frontZ);
  EXPECT_FALSE(nearPlaneInsideSomething());
  EXPECT_FLOAT_EQ(follow->distance, 6.0f);  // the setting is kept
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_NEAR(camDistance(), clear, 0.06f);  // and it stays there
}

INSTANTIATE_TEST_SUITE_P(
    Level, Obstacles,
    ::testing::Values(
        Obstacle{"Rock", R"({"name": "Thing", "position": [0, 1.5, -3], "components": [
                   {"type": "BoxCollider", "fields": {"size": [2, 2, 1]}}]})", true, -2.5f},
        Obstacle{"Trunk", R"({"name": "Thing", "position": [0, 0, -3], "components": [
                   {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 4, "center": [0, 2, 0]}}]})", true,
                 -2.7f},
        Obstacle{"Canopy", R"({"name": "Thing", "position": [0, 1.5, -4], "components": [
                   {"type": "BoxCollider", "fields": {"size": [2.4, 1.4, 2.4], "layer": 2, "navigation": false}}]})",
                 true, -2.8f},
        Obstacle{"SmallWall", R"({"name": "Thing", "tag": "Wall", "position": [0, 1.5, -3], "components": [
                   {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}}]})", true, -2.85f},
        Obstacle{"Bush", R"({"name": "Thing", "position": [0, 1.5, -3], "components": [
                   {"type": "SphereCollider", "fields": {"radius": 0.2}}]})", false, 0.0f},
        Obstacle{"Ally", R"({"name": "Thing", "tag": "Ally", "position": [0, 1.0, -3], "components": [
                   {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0, "center": [0, 0.5, 0]}}]})",
                 false, 0.0f},
        Obstacle{"EnemyBox", R"({"name": "Thing", "tag": "Enemy", "position": [0, 1.5, -3], "components": [
                   {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})", false, 0.0f},
        Obstacle{"Trigger", R"({"name": "Thing", "position": [0, 1.5, -3], "components": [
                   {"type": "BoxCollider", "fields": {"size": [2, 2, 1], "isTrigger": true}}]})", false, 0.0f}),
    [](const ::testing::TestParamInfo<Obstacle>& i) { return std::string(i.param.name); });

struct PressedCase {
  const char* name;
  const char* object;
  float most;  // the camera distance is at most this
  float least;
  bool rises = false;  // no room behind: up over the rabbit instead, just clear of its body
};

class CloseSurfaces : public CollisionZoom, public ::testing::WithParamInterface<PressedCase> {};

// Surfaces nearer the pivot than the near-plane sphere is wide, and canopies
// close behind it.
TEST_P(CloseSurfaces, StopTheCameraOnlyWhereTheViewGoesIntoThemAndCanopiesNotRightAtTheRabbit) {
  const PressedCase c = GetParam();
  load(c.object);
  frame();
  if (c.rises) {
    // (The lens may still touch the bark the rabbit leans on, or sit in the leaves.)
    EXPECT_GT(follow->bodyRise(), 5.0f);
    EXPECT_GE(camDistance(), follow->bodyRadius + follow->probeRadius() - 1e-3f);
    EXPECT_LE(camDistance(), follow->bodyRadius + follow->probeRadius() + 0.02f);
    return;
  }
  EXPECT_FLOAT_EQ(follow->bodyRise(), 0.0f);
  EXPECT_LE(camDistance(), c.most + 1e-3f);
  EXPECT_GE(camDistance(), c.least - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Near, CloseSurfaces,
    ::testing::Values(
        // Against a trunk ahead of the rabbit: the camera behind is free.
        PressedCase{"TrunkAhead", R"({"name": "Trunk", "position": [0, 0, 0.55], "components": [
                      {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 4, "center": [0, 2, 0]}}]})",
                    6.0f, 6.0f},
        // A trunk right behind: the camera stays on the rabbit's side of it, up over the rabbit.
        PressedCase{"TrunkBehind", R"({"name": "Trunk", "position": [0, 0, -0.55], "components": [
                      {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 4, "center": [0, 2, 0]}}]})",
                    0.0f, 0.0f, true},
        // The pivot inside a canopy: seen through, and a rock behind still counts.
        PressedCase{"InCanopy", R"({"name": "Canopy", "position": [0, 1.5, 0], "components": [
                      {"type": "BoxCollider", "fields": {"size": [2, 1, 2], "layer": 2, "navigation": false}}]},
                    {"name": "Rock", "position": [0, 1.5, -4.5], "components": [
                      {"type": "BoxCollider", "fields": {"size": [2, 2, 1]}}]})",
                    3.6f, 3.4f},
        // A low canopy just behind: the lens goes into the leaves, not into the rabbit.
        PressedCase{"CanopyJustBehind", R"({"name": "Canopy", "position": [0, 1.5, -1.2], "components": [
                      {"type": "BoxCollider", "fields": {"size": [2.4, 1.4, 1.4], "layer": 2, "navigation": false}}]})",
                    1.5f, 1.5f},
        // ... but a rock there still stops it, and the view rises over the rabbit to keep clear of it.
        PressedCase{"RockInsideTheCanopy", R"({"name": "Canopy", "position": [0, 1.5, -1.2], "components": [
                      {"type": "BoxCollider", "fields": {"size": [2.4, 1.4, 1.4], "layer": 2, "navigation": false}}]},
                    {"name": "Rock", "position": [0, 1.5, -1.5], "components": [
                      {"type": "BoxCollider", "fields": {"size": [2, 2, 0.6]}}]})",
                    0.0f, 0.0f, true}),
    [](const ::testing::TestParamInfo<PressedCase>& i) { return std::string(i.param.name); });

TEST_F(CollisionZoom, EasesBackOutWithoutAJumpOnceTheObstacleGoes) {
  load(R"({"name": "Rock", "position": [0, 1.5, -3], "components": [
          {"type": "BoxCollider", "fields": {"size": [2, 2, 1]}}]})");
  frame();
  const float in = camDistance();
  ASSERT_LT(in, 2.5f);
  world->findObject("Rock")->setActive(false);
  float last = in;
  std::vector<float> seen;
  for (int i = 0; i < 120; ++i) {
    frame();
    EXPECT_GE(camDistance(), last - 1e-4f) << i;
    EXPECT_LT(camDistance() - last, 0.4f) << i;  // no pop
    last = camDistance();
    seen.push_back(last);
  }
  EXPECT_LT(seen[5], 5.0f);  // slower out than in
  EXPECT_NEAR(last, 6.0f, 1e-3f);
}

// The rabbit with a rock beside and behind it, the view dragged round into the
// rock and back: the camera never enters the rock or the rabbit's body, rises
// over the rabbit where there is no room behind it, and settles back down.
TEST_F(CollisionZoom, ALookDragIntoARockBesideTheRabbitRisesOverItInsteadOfGoingIntoIt) {
  load(R"({"name": "Rock", "position": [1.0, 1.0, -1.0], "components": [
            {"type": "BoxCollider", "fields": {"size": [1.2, 2.0, 1.2]}}]})");
  follow->targetHeight = 1.1f;  // the rabbit's: the pivot at its ears' tips
  follow->bodyRadius = 0.6f;
  frame();  // the camera takes its angles from its transform when it starts
  const float clearance = follow->bodyRadius + follow->probeRadius();
  // The nearest point of the body's upright line, from the feet to the pivot.
  auto fromBody = [&] {
    const Vec3 c = cam->transform().position();
    const Vec3 feet = player->transform().position();
    const Vec3 nearest(feet.x, std::clamp(c.y, feet.y, pivot().y), feet.z);
    return glm::length(c - nearest);
  };
  float mostRise = 0.0f;
  float lastPitch = 10.0f;
  float yaw = 0.0f;
  auto look = [&](float step, int frames, const char* phase) {
    for (int i = 0; i < frames; ++i) {
      yaw += step;
      follow->setAngles(yaw, 10.0f);
      frame();
      const float viewPitch = cam->transform().eulerAngles().x;
      ASSERT_FALSE(nearPlaneInsideSomething()) << phase << " yaw " << yaw;
      ASSERT_GE(fromBody(), clearance - 1e-3f) << phase << " yaw " << yaw;
      EXPECT_NEAR(viewPitch, follow->pitch() + follow->bodyRise(), 1e-2f);
      EXPECT_LT(lastPitch - viewPitch, 4.0f) << phase << i;  // settles back without a drop
      mostRise = std::max(mostRise, follow->bodyRise());
      lastPitch = viewPitch;
    }
  };
  look(0.0f, 5, "free");
  EXPECT_NEAR(camDistance(), 6.0f, 1e-3f);  // the rock is beside the view, not in it
  EXPECT_FLOAT_EQ(follow->bodyRise(), 0.0f);
  look(-2.0f, 50, "into");  // the camera swings round toward +X, -Z: into the rock
  EXPECT_GT(mostRise, 20.0f);
  EXPECT_GT(cam->transform().position().y, 2.0f);  // over the rock, looking down on the rabbit
  look(0.0f, 20, "held");
  look(2.0f, 50, "out");
  look(0.0f, 120, "settled");
  EXPECT_FLOAT_EQ(follow->bodyRise(), 0.0f);
  EXPECT_NEAR(camDistance(), 6.0f, 1e-3f);
  EXPECT_FLOAT_EQ(follow->pitch(), 10.0f);  // the player's pitch was never touched
}

TEST_F(CollisionZoom, TheSweepWalksThroughAFollowerToTheCliffBehindIt) {
  load(R"({"name": "Mate", "tag": "Ally", "position": [0, 1.0, -1.5], "components": [
            {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.0, "center": [0, 0.5, 0]}}]},
          {"name": "Cliff", "position": [0, 4, -4.5], "components": [
            {"type": "BoxCollider", "fields": {"size": [6, 8, 1], "navigation": false}}]})");
  frame();
  // Stopped by the cliff's face at z = -4, along the view raised over the mate.
  const Vec3 back = -cam->transform().forward();
  ASSERT_LT(back.z, -0.5f);
  const float travel = (4.0f - follow->probeRadius()) / -back.z;
  EXPECT_NEAR(camDistance(), travel - follow->wallOffset, 0.06f);
  EXPECT_FALSE(nearPlaneInsideSomething());
}

TEST_F(CollisionZoom, GroundBehindALowCameraPullsItInAboveTheGround) {
  load(R"({"name": "Ground", "tag": "Wall", "position": [-32, 0, -32], "components": [{"type": "TerrainCollider"}]})");
  cam->transform().setEulerAngles({-30.0f, 0.0f, 0.0f});  // the camera would be 1.5 m under the ground
  frame();
  EXPECT_GT(cam->transform().position().y, follow->probeRadius());
  EXPECT_LT(camDistance(), 3.0f);
  EXPECT_FALSE(nearPlaneInsideSomething());
}

// Canopies stop only the camera: the rabbit jumps through them and trigger
// volumes do not report them.
TEST_F(CollisionZoom, ACanopyStopsNeitherTheRabbitNorATrigger) {
  struct Count : Component {
    int entered = 0;
    void onTriggerEnter(Collider&) override { ++entered; }
  };
  load(R"({"name": "Canopy", "position": [0, 2.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [2.4, 1.4, 2.4], "layer": 2, "navigation": false}}]},
          {"name": "Volume", "position": [0, 2.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "isTrigger": true}}]})");
  auto& count = world->findObject("Volume")->addComponent<Count>();
  frame();
  auto* rabbit = player->getComponent<CharacterController>();
  ASSERT_NE(rabbit, nullptr);
  rabbit->Move({0.0f, 3.0f, 0.0f});
  EXPECT_NEAR(player->transform().position().y, 3.0f, 1e-3f);
  EXPECT_FALSE(hasFlag(rabbit->collisionFlags(), CollisionFlags::Above));
  frame();
  EXPECT_EQ(count.entered, 1);  // the rabbit only
}

struct FollowerCase {
  float z;             // where the follower stands behind the player
  float targetHeight;  // of the camera's pivot
  bool rises;
};

class FollowerInView : public CollisionZoom, public ::testing::WithParamInterface<FollowerCase> {};

TEST_P(FollowerInView, TheCameraRisesOverAFollowerThatHidesThePivotAndSettlesBackWhenItLeaves) {
  const FollowerCase c = GetParam();
  load(R"({"name": "Mate", "tag": "Ally", "position": [0, 0, )" + std::to_string(c.z) + R"(], "components": [
            {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.2, "center": [0, 0.6, 0]}}]})");
  follow->targetHeight = c.targetHeight;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_NEAR(camDistance(), 6.0f, 1e-3f);  // it never pulls the camera in
  EXPECT_FLOAT_EQ(follow->pitch(), 0.0f);   // the player's pitch is untouched
  if (!c.rises) {
    EXPECT_FLOAT_EQ(follow->followerLift(), 0.0f);
    return;
  }
  ASSERT_GT(follow->followerLift(), 1.0f);
  // The line of sight passes over the follower's top (1.2 m) all along its depth.
  const Vec3 eye = cam->transform().position();
  const Vec3 to = pivot();
  for (float z : {c.z - 0.3f, c.z, c.z + 0.3f}) {
    const float t = (z - eye.z) / (to.z - eye.z);
    EXPECT_GT(eye.y + (to.y - eye.y) * t, 1.2f) << z;
  }
  world->findObject("Mate")->setActive(false);
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_FLOAT_EQ(follow->followerLift(), 0.0f);
  EXPECT_NEAR(cam->transform().eulerAngles().x, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Allies, FollowerInView,
                         ::testing::Values(FollowerCase{-3.0f, 0.8f, true}, FollowerCase{-5.0f, 1.0f, true},
                                           // Right behind the rabbit and below the pivot: nothing hides it.
                                           FollowerCase{-0.7f, 1.5f, false}));

}  // namespace
}  // namespace bt::test
