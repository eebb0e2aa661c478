#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/camera/RayCaster.h"
#include "platform/core/World.h"
#include "platform/input/InputKit.h"
#include "platform/scene/WorldKit.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// Infinite planes, each with a tag; the first plane carrying the filtered tag wins.
class FakeRayCaster : public RayCaster {
 public:
  struct Plane {
    Vec3 point;
    Vec3 normal;
    std::string tag;
  };
  std::vector<Plane> planes;
  // Notes the tag asked for in each cast so a test can check it afterwards. It is mutable because
  // cast() is const.
  mutable std::vector<std::string> filters;

  std::optional<RayHit> cast(const Vec3& origin, const Vec3& dir, float maxDistance,
                             std::string_view tagFilter) const override {
    filters.emplace_back(tagFilter);
    std::optional<RayHit> best;
    // Keeps the nearest hit among the planes that pass the filter: a later plane replaces the best
    // one only when it is strictly closer, so equal distances go to the plane added first. An
    // empty filter lets every plane through.
    for (const Plane& p : planes) {
      if (!tagFilter.empty() && p.tag != tagFilter) continue;
      const float denom = glm::dot(dir, p.normal);
      // A ray running along the plane has no usable crossing, and dividing by a value this near
      // zero would give a meaningless distance.
      if (std::abs(denom) < 1e-6f) continue;
      // Distance along the ray, which holds in metres only while dir has unit length. From the
      // pivot along (0,0,-1) to a plane 2.5 behind it with normal (0,0,1), denom is -1 and the dot
      // product -2.5, giving 2.5.
      const float d = glm::dot(p.point - origin, p.normal) / denom;
      if (d < 0.0f || d > maxDistance || (best && best->distance <= d)) continue;
      // The reported normal is turned to face the ray's origin, so a plane can be hit from either
      // side.
      best = RayHit{origin + dir * d, denom < 0 ? p.normal : -p.normal, d, p.tag};
    }
    return best;
  }
};

float yawOf(const Quat& q) { return eulerDegreesFromQuat(q).y; }

// Member order matters at teardown: the world goes first, while the kit it holds as a service and
// the type registry it points to still exist. The raw pointers are only views into the world and
// the kit.
struct CameraFixture : ::testing::Test {
  TypeRegistry types;
  LogCapture logs;
  std::unique_ptr<InputKit> kitOwner;
  std::unique_ptr<World> world;
  InputKit* kit = nullptr;
  GameObject* player = nullptr;
  GameObject* cam = nullptr;
  FollowCamera* follow = nullptr;

  CameraFixture() {
    registerKitComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    kitOwner = std::make_unique<InputKit>(*world);
    kit = kitOwner.get();
    world->setService(kit);
    player = &world->createObject("Player");
    player->setTag("Player");
    player->transform().setPosition({10.0f, 0.0f, -4.0f});
    cam = &world->createObject("MainCamera");
    cam->addComponent<Camera>();
    follow = &cam->addComponent<FollowCamera>();
    follow->target = player->transform().ref();
    follow->distance = 6.0f;
    follow->targetHeight = 1.5f;
  }
  void frame() { world->step(1.0 / 60.0); }
  // Worked out from the live player position and target height at each call, so it follows a moved
  // player. It can't be used once the player has been destroyed.
  Vec3 pivot() const { return player->transform().position() + Vec3(0, follow->targetHeight, 0); }
  float camDistance() const { return glm::length(cam->transform().position() - pivot()); }
};

// ---------------------------------------------------------------- heading

struct HeadingCase {
  float h, v;
  bool follows;
};

class Heading : public CameraFixture, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(Heading, TargetTakesTheCameraYawOnlyWhileAMoveAxisIsNonZero) {
  const HeadingCase c = GetParam();
  // Starting at 10 degrees tells the outcomes apart: an untouched player stays at 10, a following
  // one reaches 80.
  player->transform().setEulerAngles({0.0f, 10.0f, 0.0f});
  kit->script().setAxis("Mouse X", 8.0f);  // 8 x 5 = 40 degrees of yaw per frame
  kit->script().setAxis("Horizontal", c.h);
  kit->script().setAxis("Vertical", c.v);
  // An axis set with setAxis stays held, so two frames add 40 degrees each and reach 80.
  frame();
  frame();
  EXPECT_NEAR(follow->yaw(), 80.0f, 1e-3f);
  EXPECT_NEAR(yawOf(cam->transform().rotation()), 80.0f, 1e-3f);
  const Quat r = player->transform().rotation();
  if (c.follows) {
    EXPECT_NEAR(yawOf(r), 80.0f, 1e-3f);
    // A pure yaw: the character stays upright whatever the camera's pitch.
    EXPECT_NEAR(glm::dot(r * kUp, kUp), 1.0f, 1e-5f);
  } else {
    EXPECT_NEAR(yawOf(r), 10.0f, 1e-3f);
  }
}

// The -0.05 case shows that a tiny push is enough and that its sign doesn't matter; only exactly
// zero on both axes leaves the player's heading alone.
INSTANTIATE_TEST_SUITE_P(Axes, Heading,
                         ::testing::Values(HeadingCase{0.0f, 0.0f, false}, HeadingCase{0.0f, 0.3f, true},
                                           HeadingCase{-1.0f, 0.0f, true}, HeadingCase{0.0f, -0.05f, true},
                                           HeadingCase{0.5f, 0.5f, true}));

TEST_F(CameraFixture, HeadingIsSetInLateUpdateSoTheNextFrameMovesAlongIt) {
  std::vector<float> seenInUpdate;
  // The probe runs after the update phase and before the camera's late update, so it sees the
  // heading that movement in that frame would use.
  world->addSystem(World::Phase::PostUpdate, [&] { seenInUpdate.push_back(yawOf(player->transform().rotation())); });
  // The camera takes its starting yaw from its own transform, so turning it before the first frame
  // sets the heading to expect.
  cam->transform().setEulerAngles({10.0f, 90.0f, 0.0f});
  kit->script().setAxis("Vertical", 1.0f);
  frame();
  frame();
  ASSERT_EQ(seenInUpdate.size(), 2u);
  EXPECT_NEAR(seenInUpdate[0], 0.0f, 1e-3f);   // before the camera's first late update
  EXPECT_NEAR(seenInUpdate[1], 90.0f, 1e-3f);  // the heading set at the end of the frame before
}

// ---------------------------------------------------------------- limits

TEST_F(CameraFixture, PitchIsKeptWithinTheVerticalAngles) {
  follow->minVerticalAngle = 0.0f;
  follow->maxVerticalAngle = 10.0f;
  struct Step {
    float mouseY;
    float pitch;
  };
  // Mouse Y up (positive) lowers the camera; 2.5 degrees per unit.
  const Step steps[] = {{-2.0f, 5.0f}, {-100.0f, 10.0f}, {1.0f, 7.5f}, {100.0f, 0.0f}};
  // Each step starts from the clamped pitch of the one before. From 0, -2 units give 5; -100 would
  // add 250 and stops at 10; 1 unit then gives 7.5, which shows that the excess was dropped and
  // not stored up.
  for (const Step& s : steps) {
    kit->script().setAxis("Mouse Y", s.mouseY);
    frame();
    EXPECT_NEAR(follow->pitch(), s.pitch, 1e-4f) << s.mouseY;
    EXPECT_NEAR(cam->transform().eulerAngles().x, s.pitch, 1e-3f);
  }
}

TEST_F(CameraFixture, DistanceIsClampedAndTheCameraStandsThatFarBehindThePivot) {
  follow->minDistance = 4.0f;
  follow->maxDistance = 12.0f;
  const std::pair<float, float> cases[] = {{20.0f, 12.0f}, {1.0f, 4.0f}, {5.0f, 5.0f}};
  // The clamped value is written back to the field, so 20 reads as 12 after the frame and 1 reads
  // as 4, while 5 lies inside the range and stays.
  for (auto [set, expect] : cases) {
    follow->distance = set;
    frame();
    EXPECT_FLOAT_EQ(follow->distance, expect) << set;
    EXPECT_NEAR(camDistance(), expect, 1e-4f) << set;
    // Looking at the pivot.
    const Vec3 toPivot = glm::normalize(pivot() - cam->transform().position());
    EXPECT_NEAR(glm::dot(toPivot, cam->transform().forward()), 1.0f, 1e-5f);
  }
}

TEST_F(CameraFixture, FollowsAMovingTargetAndIdlesWithoutOne) {
  frame();
  const Vec3 offset = cam->transform().position() - player->transform().position();
  // A move on all three axes must carry the camera along unchanged, since without mouse input the
  // offset from the player stays the same.
  player->transform().translate({3.0f, 1.0f, 2.0f});
  frame();
  EXPECT_NEAR(glm::length(cam->transform().position() - player->transform().position() - offset), 0.0f, 1e-4f);
  world->destroyNow(*player);
  // Read after the player is gone, and compared exactly: without a target the camera must not
  // drift at all.
  const Vec3 stay = cam->transform().position();
  frame();
  EXPECT_EQ(cam->transform().position(), stay);
}

// ---------------------------------------------------------------- look direction on screen

// Normalised device coordinates of a world point in the view the frame is drawn with.
Vec2 onScreen(const World& world, const Vec3& p) {
  const auto view = currentCameraView(world);
  // With no camera to draw from, the point is placed absurdly far away, so the less-than checks on
  // it fail instead of passing by chance.
  if (!view) return Vec2(1e9f);
  const Vec4 clip = view->viewProjection(16.0f / 9.0f) * Vec4(p, 1.0f);
  return Vec2(clip.x, clip.y) / clip.w;
}

TEST_F(CameraFixture, PositiveMouseXTurnsTheViewRightAndPositiveMouseYLooksUpOnScreen) {
  follow->minVerticalAngle = -30.0f;
  follow->maxVerticalAngle = 60.0f;
  cam->transform().setEulerAngles({10.0f, 0.0f, 0.0f});  // looking down +Z, a little down
  frame();
  // Far points, so the orbit's own travel barely moves them.
  const Vec3 right = pivot() + Vec3(30.0f, 0.0f, 200.0f);
  const Vec3 above = pivot() + Vec3(0.0f, 40.0f, 200.0f);
  // Positions before any input serve as the baseline. The points lie about 8.5 degrees to the
  // right and 11 degrees up as seen from the pivot, so a turn of 5 degrees brings them nearer the
  // middle without passing it.
  const Vec2 right0 = onScreen(*world, right);
  const Vec2 above0 = onScreen(*world, above);
  ASSERT_GT(right0.x, 0.05f);  // +X is on the screen's right
  ASSERT_GT(above0.y, 0.05f);

  kit->script().pulseAxis("Mouse X", 1.0f);
  frame();
  const Vec2 right1 = onScreen(*world, right);
  EXPECT_LT(right1.x, right0.x - 0.02f);  // the view turned toward it
  EXPECT_NEAR(right1.y, right0.y, 0.02f);

  // Two units at 2.5 degrees lift the pitch from 10 to 5, well inside the widened limits, so no
  // clamp hides the movement.
  kit->script().pulseAxis("Mouse Y", 2.0f);
  frame();
  EXPECT_LT(onScreen(*world, above).y, above0.y - 0.02f);  // the view looked up: it came down
}

// ---------------------------------------------------------------- wheel zoom

TEST_F(CameraFixture, TheWheelZoomsByNotchesWithAnEaseAndStopsAtTheLimits) {
  follow->minDistance = 3.0f;
  follow->maxDistance = 9.0f;
  follow->distance = 6.0f;
  follow->zoomNotches = 4.0f;  // 1.5 m a notch
  // Lets the camera take up the distance of 6 before the wheel moves, so the first notch is
  // measured from there: 6 - 1.5 = 4.5.
  frame();
  kit->script().pulseAxis("Mouse ScrollWheel", 1.0f);  // away from the player: closer
  frame();
  EXPECT_FLOAT_EQ(follow->zoomGoal(), 4.5f);
  EXPECT_GT(follow->distance, 4.5f);  // on its way, not there in one jump
  EXPECT_LT(follow->distance, 6.0f);
  EXPECT_NEAR(camDistance(), follow->distance, 1e-4f);

  struct Step {
    float notches;
    float goal;
  };
  // The goal is clamped at every step and the excess is lost. From 4.5, ten notches ask for -10.5
  // and get 3; one notch back gives 4.5; -25 stops at 9; two notches in give 6, and half a notch
  // gives 5.25.
  const Step steps[] = {{0.0f, 4.5f}, {10.0f, 3.0f}, {-1.0f, 4.5f}, {-25.0f, 9.0f}, {2.0f, 6.0f}, {0.5f, 5.25f}};
  for (const Step& st : steps) {
    kit->script().pulseAxis("Mouse ScrollWheel", st.notches);
    // One second is enough for the ease to settle. The pulse counts for a single frame, so the
    // goal moves once, and the asserts inside the loop catch an overshoot past a limit on the way.
    for (int i = 0; i < 60; ++i) {
      frame();
      ASSERT_GE(follow->distance, 3.0f);
      ASSERT_LE(follow->distance, 9.0f);
    }
    EXPECT_FLOAT_EQ(follow->zoomGoal(), st.goal) << st.notches;
    EXPECT_NEAR(follow->distance, st.goal, 1e-3f) << st.notches;
    EXPECT_NEAR(camDistance(), st.goal, 1e-3f) << st.notches;
  }
}

TEST_F(CameraFixture, TheGamesDistanceAndLimitsHoldAtOnceAndBoundTheWheel) {
  follow->minDistance = 3.0f;
  follow->maxDistance = 9.0f;
  follow->distance = 8.0f;
  frame();
  kit->script().pulseAxis("Mouse ScrollWheel", 2.0f);
  frame();  // a zoom under way
  // The level control's close camera (levels 11 and 12).
  follow->distance = 5.0f;
  follow->maxDistance = 12.0f;
  follow->minDistance = 4.0f;
  // Writing the distance field replaces the zoom goal too. Without that, the unfinished zoom would
  // keep pulling the camera away from 5.
  frame();
  EXPECT_FLOAT_EQ(follow->distance, 5.0f);
  EXPECT_FLOAT_EQ(follow->zoomGoal(), 5.0f);
  EXPECT_NEAR(camDistance(), 5.0f, 1e-4f);

  // Twenty notches either way go past the new range, so the wheel has to stop at 12 and then at 4,
  // not at the limits of 9 and 3 set earlier.
  const std::pair<float, float> wheel[] = {{-20.0f, 12.0f}, {20.0f, 4.0f}};
  for (auto [notches, expect] : wheel) {
    kit->script().pulseAxis("Mouse ScrollWheel", notches);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(follow->distance, expect, 1e-3f) << notches;
  }
  // Limits that shut out the current distance pull it in at once.
  follow->minDistance = 6.0f;
  // The last wheel step left the distance at 4, below the new minimum of 6. A single frame must
  // correct it, with no ease.
  frame();
  EXPECT_FLOAT_EQ(follow->distance, 6.0f);
  EXPECT_NEAR(camDistance(), 6.0f, 1e-4f);
}

// ---------------------------------------------------------------- walls

struct WallFixture : CameraFixture {
  FakeRayCaster caster;
  WallFixture() {
    // The type is named explicitly so that the service is filed under the interface; deduced from
    // the pointer it would be FakeRayCaster.
    world->setService<RayCaster>(&caster);
    // Camera level with the pivot, looking along +Z: it sits on the -Z side.
    cam->transform().setEulerAngles({0.0f, 0.0f, 0.0f});
    // Keeps a level pitch of 0 clear of the lower limit, so that the wall is what moves the camera
    // in these tests.
    follow->minVerticalAngle = -20.0f;
  }
};

TEST_F(WallFixture, AWallBetweenPivotAndCameraPullsTheCameraInFrontOfIt) {
  caster.planes.push_back({pivot() + Vec3(0, 0, -2.5f), {0, 0, 1}, "Wall"});
  frame();
  // The camera stops wallOffset short of the wall, measured from the pivot outward.
  EXPECT_NEAR(camDistance(), 2.5f - follow->wallOffset, 1e-4f);
  EXPECT_FLOAT_EQ(follow->distance, 6.0f);  // the setting is kept
  ASSERT_FALSE(caster.filters.empty());
  EXPECT_EQ(caster.filters.back(), "Wall");
  caster.planes.clear();
  // Back out once the wall is gone: gently, without a jump, all the way.
  float last = camDistance();
  // Two seconds of frames. The camera may never move inward again, and a step has to stay under
  // half a metre, so a snap back across the remaining 3.5 metres or more would fail.
  for (int i = 0; i < 120; ++i) {
    frame();
    EXPECT_GE(camDistance(), last - 1e-5f) << i;
    EXPECT_LT(camDistance() - last, 0.5f) << i;
    last = camDistance();
  }
  EXPECT_NEAR(camDistance(), 6.0f, 1e-3f);
}

TEST_F(WallFixture, SurfacesWithOtherTagsAndWallsBeyondTheCameraChangeNothing) {
  // The enemy plane is closer than the camera and would pull it in if the tag were ignored. The
  // wall is tagged correctly but stands 9 metres back, beyond the 6 the camera needs.
  caster.planes.push_back({pivot() + Vec3(0, 0, -1.0f), {0, 0, 1}, "Enemy"});
  caster.planes.push_back({pivot() + Vec3(0, 0, -9.0f), {0, 0, 1}, "Wall"});
  frame();
  EXPECT_NEAR(camDistance(), 6.0f, 1e-4f);
}

TEST_F(WallFixture, AWallRightAtThePivotKeepsTheCameraJustBehindThePivotNotBeyondTheWall) {
  caster.planes.push_back({pivot() + Vec3(0, 0, -0.05f), {0, 0, 1}, "Wall"});
  frame();
  // So close to the wall, the collision minimum takes over from the wall distance, and the camera
  // doesn't end up on top of the pivot.
  EXPECT_NEAR(camDistance(), follow->minCollisionDistance, 1e-4f);
  // No pitch has room for the body's clearance: the one with the most, looking down at the pivot.
  EXPECT_NEAR(follow->pitch() + follow->bodyRise(), follow->maxRiseAngle, 1e-3f);
  EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(pivot() - cam->transform().position())), 1.0f,
              1e-5f);
  // At the starting pitch of 0 the camera would be level with the pivot, so this height shows that
  // it was really raised.
  EXPECT_GT(cam->transform().position().y, pivot().y + 0.3f);
}

// ---------------------------------------------------------------- which camera renders

TEST(CameraChoice, TheLiveCameraWithTheHighestDepthRendersAndSwitchingObjectsSwitchesIt) {
  TypeRegistry types;
  registerKitComponents(types);
  World world(WorldSettings{{}, &types});
  EXPECT_EQ(Camera::current(world), nullptr);
  EXPECT_FALSE(currentCameraView(world));

  auto& mainObj = world.createObject("MainCamera");
  mainObj.setTag("MainCamera");
  auto& mainCam = mainObj.addComponent<Camera>();
  auto& cutObj = world.createObject("CutSceneCam");
  auto& cutCam = cutObj.addComponent<Camera>();
  auto& successParent = world.createObject("Character");
  auto& successObj = world.createObject("SuccessCam", &successParent.transform());
  auto& successCam = successObj.addComponent<Camera>();
  successCam.depth = 1.0f;
  // Its depth of 1 beats the others, yet while its object is off it must not count.
  successObj.setActive(false);

  EXPECT_EQ(Camera::current(world), &mainCam);  // equal depth: the first made
  EXPECT_EQ(Camera::main(world), &mainCam);

  // The opening flight: play camera off, fly-in camera on.
  mainObj.setActive(false);
  EXPECT_EQ(Camera::current(world), &cutCam);
  // The tagged camera is off and main() gives null, whereas current() moves on to another live
  // camera.
  EXPECT_EQ(Camera::main(world), nullptr);
  cutObj.setActive(false);
  mainObj.setActive(true);
  EXPECT_EQ(Camera::current(world), &mainCam);

  // The success view wins by depth while it is on, also through its parent.
  successObj.setActive(true);
  EXPECT_EQ(Camera::current(world), &successCam);
  successParent.setActive(false);
  EXPECT_EQ(Camera::current(world), &mainCam);

  // A disabled camera component doesn't render either.
  mainCam.setEnabled(false);
  // Nothing is left to render: the cut-scene object is off and the success camera sits under an
  // inactive parent.
  EXPECT_EQ(Camera::current(world), nullptr);
  cutObj.setActive(true);
  EXPECT_EQ(Camera::current(world), &cutCam);
}

TEST(CameraChoice, TheViewLooksAlongTheObjectsForward) {
  TypeRegistry types;
  registerKitComponents(types);
  World world(WorldSettings{{}, &types});
  auto& o = world.createObject("cam");
  auto& cam = o.addComponent<Camera>();
  cam.fieldOfView = 50.0f;
  o.transform().setPosition({1, 2, 3});
  o.transform().setEulerAngles({0, 90, 0});  // facing +X
  const auto view = currentCameraView(world);
  ASSERT_TRUE(view);
  EXPECT_FLOAT_EQ(view->verticalFovDegrees, 50.0f);
  EXPECT_EQ(view->position, Vec3(1, 2, 3));
  // A point ahead lands on the view's -Z axis (GL convention).
  const Vec4 ahead = view->view * Vec4(6, 2, 3, 1);
  EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
  // The point is at x = 6 and the camera at x = 1, so it lies 5 units ahead, which is -5 on the
  // view's z axis.
  EXPECT_NEAR(ahead.z, -5.0f, 1e-4f);
}

TEST(CameraChoice, FollowCameraSettingsLoadFromSceneData) {
  TypeRegistry types;
  registerKitComponents(types);
  World world(WorldSettings{{}, &types});
  ASSERT_TRUE(world.loadSceneFromText(R"({"objects": [
    {"id": "player", "name": "Player", "tag": "Player"},
    {"name": "MainCamera", "tag": "MainCamera", "components": [
      {"type": "Camera", "fields": {"fieldOfView": 55, "depth": 2}},
      {"type": "FollowCamera", "fields": {"target": "player", "distance": 5, "maxDistance": 12, "minDistance": 4,
                                          "targetHeight": 1.5, "minVerticalAngle": 0, "maxVerticalAngle": 10}} ]}
  ]})"));
  auto* f = world.findObjectOfType<FollowCamera>();
  ASSERT_NE(f, nullptr);
  // The scene text names the target by object id, and the loader resolves it to that object's
  // transform, the same kind of reference the fixture sets by hand.
  EXPECT_EQ(f->target.get(), &world.findObject("Player")->transform());
  EXPECT_FLOAT_EQ(f->maxVerticalAngle, 10.0f);
  EXPECT_FLOAT_EQ(Camera::current(world)->depth, 2.0f);
}

}  // namespace
}  // namespace bt::test
