/*
 * Checks how PhysicsWorld hands out collider ids and how it answers bad input. The id tests
 * create, remove and move colliders and then query them, including through ids that are stale,
 * default or from another world. The shape and character tests pass in settings that must be
 * refused or adjusted, and a LogCapture confirms the logged error. In those tests the expected
 * error is registered before the call that logs it. Each test builds its own worlds, so ids and
 * counts start afresh.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

TEST(ColliderIdTest, RemovedIdStaysAbsentAfterItsSlotIsReused) {
  PhysicsWorld world;
  ColliderId old = addBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Old");
  ASSERT_TRUE(world.contains(old));
  EXPECT_TRUE(world.remove(old));
  EXPECT_FALSE(world.remove(old));
  ColliderId fresh = addBox(world, {5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Fresh");
  // The test depends on the slot really being reused. If the new box had another index, the stale
  // calls below would miss it anyway and prove nothing; with equal indices, something else in the
  // id has to tell the two apart.
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh, old);

  EXPECT_FALSE(world.contains(old));
  EXPECT_FALSE(world.pose(old));
  EXPECT_FALSE(world.tag(old));
  EXPECT_FALSE(world.userValue(old));
  // Calls through the stale id must not reach the new occupant.
  world.setPosition(old, {50.0f, 0.0f, 0.0f});
  // These setters report nothing back, so their lack of effect is shown by reading the new
  // collider's position, tag and enabled state afterwards.
  world.setTag(old, "Hijacked");
  world.setEnabled(old, false);
  EXPECT_FALSE(world.remove(old));
  EXPECT_EQ(world.pose(fresh)->position, glm::vec3(5.0f, 0.0f, 0.0f));
  EXPECT_EQ(*world.tag(fresh), "Fresh");
  EXPECT_TRUE(world.isEnabled(fresh));
  EXPECT_EQ(world.colliderCount(), 1u);
}

TEST(ColliderIdTest, DefaultIdIsAbsentEverywhere) {
  PhysicsWorld world;
  // With a collider present, a default id that wrongly matched an occupied slot would show up
  // here.
  addFloor(world);
  const ColliderId none;
  EXPECT_FALSE(none.isValid());
  EXPECT_FALSE(world.contains(none));
  EXPECT_EQ(world.move(none, {1.0f, 0.0f, 0.0f}), CollisionFlags::None);
  EXPECT_FALSE(world.isGrounded(none));
  EXPECT_FALSE(world.isCharacter(none));
  EXPECT_FALSE(world.remove(none));
}

TEST(ColliderIdTest, MoveOnAPlainColliderDoesNothing) {
  PhysicsWorld world;
  ColliderId box = addBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  // move() acts on characters alone. Any other collider stays where it is and is moved with
  // setPosition instead.
  EXPECT_EQ(world.move(box, {1.0f, 0.0f, 0.0f}), CollisionFlags::None);
  EXPECT_EQ(world.pose(box)->position, glm::vec3(0.0f));
  EXPECT_FALSE(world.isCharacter(box));
}

TEST(ColliderIdTest, KindsAndState) {
  PhysicsWorld world;
  ColliderId trigger = addBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Zone", true);
  ColliderId capsule = world.createCharacter(capsuleAt({0.0f, 5.0f, 0.0f}));
  EXPECT_TRUE(world.isTrigger(trigger));
  EXPECT_FALSE(world.isCharacter(trigger));
  EXPECT_TRUE(world.isCharacter(capsule));
  EXPECT_FALSE(world.isTrigger(capsule));
  EXPECT_EQ(*world.tag(capsule), "Player");
  world.setEnabled(capsule, false);
  EXPECT_FALSE(world.isEnabled(capsule));
  EXPECT_TRUE(world.contains(capsule));
  // Disabling keeps the capsule in the world, so its id and pose remain valid, but move() leaves
  // it in place and reports no contact.
  EXPECT_EQ(world.move(capsule, {0.0f, -1.0f, 0.0f}), CollisionFlags::None);
  EXPECT_EQ(world.pose(capsule)->position, glm::vec3(0.0f, 5.0f, 0.0f));
}

TEST(ColliderIdTest, TinyResyncStillMovesTheCollider) {
  PhysicsWorld world;
  ColliderId box = addBox(world, {3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  const glm::vec3 nudged{3.0f - 2e-5f, 0.0f, 0.0f};
  world.setPosition(box, nudged);
  EXPECT_EQ(world.pose(box)->position, nudged);
  auto hit = world.raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f);
  ASSERT_TRUE(hit);
  // Reading the pose back would not show whether ray queries see the new place as well. The near
  // face moves from 2 to 2 - 2e-5, and the tolerance is a tenth of that nudge, so a box left at
  // its old place fails.
  EXPECT_NEAR(hit->distance, 2.0f - 2e-5f, 2e-6f);
}

TEST(ColliderIdTest, WorldsAreIndependent) {
  PhysicsWorld a;
  PhysicsWorld b;
  ColliderId inA = addBox(a, {3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  EXPECT_TRUE(a.raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f));
  EXPECT_FALSE(b.raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10.0f));
  EXPECT_FALSE(b.contains(inA));
}

// One refused shape: name becomes the test's name, so it may hold just letters and digits, and
// error is a piece of the message that must be logged.
struct BadShapeCase {
  const char* name;
  ColliderSettings settings;
  const char* error;
};

ColliderSettings withShape(ColliderShape shape, bool trigger = false) {
  ColliderSettings s;
  s.shape = std::move(shape);
  s.isTrigger = trigger;
  // The test looks for this tag in the logged error, to check that the message names the collider
  // at fault.
  s.tag = "Broken";
  return s;
}

// The sample count is separate from columns and rows so that a case can make them disagree, such
// as 15 samples for a 4 x 4 field.
HeightfieldShape flatField(int columns, int rows, std::size_t samples) {
  HeightfieldShape h;
  h.columns = columns;
  h.rows = rows;
  h.heights.assign(samples, 0.0f);
  return h;
}

class BadShapeTest : public ::testing::TestWithParam<BadShapeCase> {};

TEST_P(BadShapeTest, IsRefusedWithALoggedError) {
  LogCapture log;
  log.expectError(GetParam().error);
  PhysicsWorld world;
  ColliderId id = world.createCollider(GetParam().settings);
  EXPECT_FALSE(id.isValid());
  // A refused collider must not be counted, and the slot it may have touched must still serve the
  // box added below.
  EXPECT_EQ(world.colliderCount(), 0u);
  EXPECT_TRUE(log.contains(GetParam().error, LogLevel::Error));
  EXPECT_TRUE(log.contains("'Broken'", LogLevel::Error));
  // The refused slot does not disturb the next collider.
  ColliderId next = addBox(world, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  EXPECT_TRUE(world.contains(next));
  EXPECT_EQ(world.colliderCount(), 1u);
}

// Each case breaks a single rule. The single-row field has the right number of samples, 4 * 1, and
// the trigger cases use valid shapes, so the error can come just from the rule being tested.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadShapeTest,
    ::testing::Values(
        BadShapeCase{"FlatBox", withShape(BoxShape{{1.0f, 0.0f, 1.0f}}), "box half-extents"},
        BadShapeCase{"ZeroSphere", withShape(SphereShape{0.0f}), "sphere radius"},
        BadShapeCase{"NegativeCapsule", withShape(CapsuleShape{-1.0f, 2.0f}), "capsule radius"},
        BadShapeCase{"EmptyMesh", withShape(TriangleMeshShape{}), "triangle mesh needs"},
        BadShapeCase{"MeshIndexOutOfRange",
                     withShape(TriangleMeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}}), "out of range"},
        BadShapeCase{"TooFewHeights", withShape(flatField(4, 4, 15)), "sample count"},
        BadShapeCase{"SingleRowField", withShape(flatField(4, 1, 4)), "at least 2 x 2"},
        BadShapeCase{"MeshTrigger",
                     withShape(TriangleMeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}}, true),
                     "trigger must be"},
        BadShapeCase{"HeightfieldTrigger", withShape(flatField(2, 2, 4), true), "trigger must be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterCreationTest, ZeroRadiusIsRefused) {
  LogCapture log;
  log.expectError("character needs");
  PhysicsWorld world;
  CharacterSettings s = capsuleAt({0.0f, 0.0f, 0.0f});
  s.radius = 0.0f;
  EXPECT_FALSE(world.createCharacter(s).isValid());
}

TEST(CharacterCreationTest, ShortHeightBecomesASphere) {
  PhysicsWorld world;
  addFloor(world);
  CharacterSettings s = capsuleAt({0.0f, 0.6f, 0.0f});
  s.height = 0.2f;  // below 2 × radius
  ColliderId id = world.createCharacter(s);
  // Two radii make 1.0, more than the height of 0.2, so no cylinder part is left and the centre
  // rests at the radius plus the skin, 0.52. The push of 1.0 is far more than the 0.08 gap, so the
  // floor has to stop it.
  world.move(id, {0.0f, -1.0f, 0.0f});
  EXPECT_TRUE(world.isGrounded(id));
  EXPECT_NEAR(world.pose(id)->position.y, 0.5f + 0.02f, 0.01f);
}

TEST(CharacterCreationTest, NonFiniteMoveIsIgnored) {
  LogCapture log;
  log.expectError("non-finite move");
  PhysicsWorld world;
  ColliderId id = world.createCharacter(capsuleAt({0.0f, 1.0f, 0.0f}));
  // One bad component drops the entire move. NaN compares unequal to everything, so the exact
  // comparison below would fail if it had reached the position.
  world.move(id, {std::nanf(""), 0.0f, 0.0f});
  EXPECT_EQ(world.pose(id)->position, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace
}  // namespace bt::test
