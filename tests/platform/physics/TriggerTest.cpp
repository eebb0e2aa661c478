/*
 * Checks the Enter and Exit events that updateTriggers returns when colliders start or stop
 * overlapping a trigger volume. Each test changes the world by walking, moving, removing,
 * disabling or relayering colliders, then calls updateTriggers and compares the list. Events
 * reflect the difference between one call and the next, so the tests often make a first call to
 * settle the starting state before the change they are about. The order of events, and the tags
 * and user values they carry, are part of what is pinned.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/physics/PhysicsWorld.h"

namespace bt::test {
namespace {

using Kind = TriggerEventKind;

// Gives each test an empty world; a test adds the floor or ground it needs itself.
class TriggerTest : public ::testing::Test {
 protected:
  ColliderId addTrigger(glm::vec3 centre, glm::vec3 half, std::string tag = "Checkpoint") {
    return addBox(world, centre, half, std::move(tag), true);
  }
  PhysicsWorld world;
};

// At 3 m/s and 60 frames a second the capsule advances 0.05 a frame, so 240 frames cover about 12
// m, well past the trigger. The floor touches the volume too, but addFloor opts out of triggers,
// so the player's two events are the whole list.
TEST_F(TriggerTest, PlayerWalkingThroughEntersAndLeavesOnce) {
  addFloor(world);
  ColliderId checkpoint = addTrigger({5.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});  // x 4..6
  ColliderId player = world.createCharacter(capsuleAt({0.0f, 1.05f, 0.0f}));
  world.setUserValue(player, 42);
  Walker walker{world, player};
  std::vector<TriggerEvent> events;
  std::vector<float> eventX;
  // Triggers are updated after every move, so a crossing is seen in the frame it happens. The
  // position recorded with it can overshoot the edge by one step of 0.05, hence the bounds 3.5 to
  // 3.56 and 6.5 to 6.56.
  for (int i = 0; i < 240; ++i) {
    walker.frame({3.0f, 0.0f, 0.0f});
    for (auto& e : world.updateTriggers()) {
      events.push_back(e);
      eventX.push_back(walker.position().x);
    }
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Enter);
  EXPECT_EQ(events[1].kind, Kind::Exit);
  for (const auto& e : events) {
    EXPECT_EQ(e.trigger, checkpoint);
    EXPECT_EQ(e.other, player);
    EXPECT_EQ(e.triggerTag, "Checkpoint");
    EXPECT_EQ(e.otherTag, "Player");
    EXPECT_EQ(e.otherUserValue, 42u);
  }
  // Overlap begins when the capsule's front passes x = 4 and ends when its back passes x = 6.
  EXPECT_GT(eventX[0], 3.5f);
  EXPECT_LT(eventX[0], 3.56f);
  EXPECT_GT(eventX[1], 6.5f);
  EXPECT_LT(eventX[1], 6.56f);
  // The volume never blocked the walk.
  EXPECT_GT(walker.position().x, 11.5f);
}

// An overlap is reported when it begins, not for as long as it lasts: the first update gives the
// Enter and the next ten give nothing.
TEST_F(TriggerTest, StayingInsideReportsNothingMore) {
  addTrigger({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  addBox(world, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  ASSERT_EQ(world.updateTriggers().size(), 1u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(world.updateTriggers().empty());
}

// Only the state at each update counts. The box is inside the volume between the two calls, but
// outside at both, so no events are made up for the visit.
TEST_F(TriggerTest, InAndOutBetweenTwoUpdatesIsNoCrossing) {
  addTrigger({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  ColliderId box = addBox(world, {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  EXPECT_TRUE(world.updateTriggers().empty());
  world.setPosition(box, {0.0f, 0.0f, 0.0f});
  world.setPosition(box, {5.0f, 0.0f, 0.0f});
  EXPECT_TRUE(world.updateTriggers().empty());
}

TEST_F(TriggerTest, ColliderMovedBySetPoseCrosses) {
  ColliderId zone = addTrigger({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  ColliderId box = addBox(world, {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  EXPECT_TRUE(world.updateTriggers().empty());
  world.setPosition(box, {1.4f, 0.0f, 0.0f});  // 0.1 inside
  auto in = world.updateTriggers();
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].kind, Kind::Enter);
  EXPECT_EQ(in[0].trigger, zone);
  EXPECT_EQ(in[0].other, box);
  world.setPosition(box, {1.6f, 0.0f, 0.0f});  // 0.1 clear
  auto out = world.updateTriggers();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Kind::Exit);
}

// Both colliders lie wholly within the volume and touch none of its sides, so the overlap test
// must treat the trigger as solid and not as a shell. The ally is created first and is reported
// first.
TEST_F(TriggerTest, SmallColliderDeepInsideABigTriggerCounts) {
  addTrigger({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f}, "Cave");
  ColliderSettings s;
  s.shape = SphereShape{0.25f};
  s.tag = "Ally";
  ColliderId ally = world.createCollider(s);
  ColliderId player = world.createCharacter(capsuleAt({3.0f, 2.0f, -4.0f}));
  auto events = world.updateTriggers();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].other, ally);
  EXPECT_EQ(events[1].other, player);
}

// The two grounds share one settings struct and differ in seenByTriggers and x. They span x -10 to
// 10 and 20 to 40, so each trigger can touch just one of them, and the single event must come from
// the first.
TEST_F(TriggerTest, GroundIsReportedUnlessItOptsOut) {
  ColliderSettings ground;
  ground.shape = BoxShape{{10.0f, 0.5f, 10.0f}};
  ground.position = {0.0f, -0.5f, 0.0f};
  ground.tag = "Ground";
  ColliderId seen = world.createCollider(ground);
  ground.seenByTriggers = false;
  ground.position.x = 30.0f;
  ASSERT_TRUE(world.createCollider(ground).isValid());
  addTrigger({0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});   // sinks 0.5 into the seen ground
  addTrigger({30.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f});  // and into the other one
  auto events = world.updateTriggers();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].other, seen);
}

// The volumes overlap from x = -0.5 to 1, yet neither counts as the other's visitor.
TEST_F(TriggerTest, TriggersDoNotReportEachOther) {
  addTrigger({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  addTrigger({0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Zone");
  EXPECT_TRUE(world.updateTriggers().empty());
}

// The mask sits on the trigger and is matched against the layers of the other collider. Wall and
// enemy both overlap the volume, so the layer alone decides which is reported.
TEST_F(TriggerTest, TriggerMaskSelectsLayers) {
  ColliderSettings s;
  s.shape = BoxShape{{1.0f, 1.0f, 1.0f}};
  s.isTrigger = true;
  s.triggerMask = 2u;
  ColliderId zone = world.createCollider(s);
  addBox(world, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Wall");  // layer 1
  ColliderId enemy = addBox(world, {0.2f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  world.setLayers(enemy, 2u);
  auto events = world.updateTriggers();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].trigger, zone);
  EXPECT_EQ(events[0].other, enemy);
}

// Within one kind, events sort by trigger id and then by the other collider's id. Q is created
// before P, so ordering by tag, or by position along x, would put them the wrong way round and
// fail.
TEST_F(TriggerTest, EventsComeInAStableOrder) {
  ColliderId a = addTrigger({0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, "A");
  ColliderId b = addTrigger({0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, "B");
  ColliderId q = addBox(world, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Q");
  ColliderId p = addBox(world, {-1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "P");
  // The expected lists below assume that ids grow in order of creation, so this is checked first.
  ASSERT_LT(a, b);
  ASSERT_LT(q, p);
  auto enters = world.updateTriggers();
  ASSERT_EQ(enters.size(), 4u);
  const std::vector<std::pair<ColliderId, ColliderId>> expected{{a, q}, {a, p}, {b, q}, {b, p}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(enters[i].kind, Kind::Enter);
    EXPECT_EQ(enters[i].trigger, expected[i].first) << i;
    EXPECT_EQ(enters[i].other, expected[i].second) << i;
  }
  // A removal (reported when it happens) and a move-out merge into one sorted list,
  // and a fresh entry comes after all exits.
  world.remove(q);
  world.setPosition(p, {10.0f, 0.0f, 0.0f});
  ColliderId r = addBox(world, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "R");
  // Two triggers each lose q and p, which makes four exits, and each gain r, which makes two
  // enters. Kind is compared before trigger: b's exits come ahead of a's enter.
  auto mixed = world.updateTriggers();
  ASSERT_EQ(mixed.size(), 6u);
  const std::vector<std::tuple<Kind, ColliderId, ColliderId>> order{
      {Kind::Exit, a, q}, {Kind::Exit, a, p}, {Kind::Exit, b, q}, {Kind::Exit, b, p},
      {Kind::Enter, a, r}, {Kind::Enter, b, r}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(mixed[i].kind, std::get<0>(order[i])) << i;
    EXPECT_EQ(mixed[i].trigger, std::get<1>(order[i])) << i;
    EXPECT_EQ(mixed[i].other, std::get<2>(order[i])) << i;
  }
}

// Ways an overlap ends other than walking out.
struct EndCase {
  const char* name;
  // Takes both ids so that one signature serves every case; a lambda leaves the one it does not
  // use unnamed.
  void (*end)(PhysicsWorld&, ColliderId trigger, ColliderId other);
  void (*restore)(PhysicsWorld&, ColliderId trigger, ColliderId other);  // null: gone for good
};

class OverlapEndTest : public ::testing::TestWithParam<EndCase> {};

// The Exit must carry tags and user values even when the collider they belong to has been removed,
// so a caller can rely on the event without looking the id up again. After it the pair is
// forgotten: three more updates stay silent, and an undone ending gives a fresh Enter.
TEST_P(OverlapEndTest, ReportsOneExitWithBothTags) {
  const EndCase c = GetParam();
  PhysicsWorld world;
  addFloor(world);
  ColliderId checkpoint = addBox(world, {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, "Checkpoint", true);
  world.setUserValue(checkpoint, 7);
  ColliderId player = world.createCharacter(capsuleAt({0.0f, 1.05f, 0.0f}));
  world.setUserValue(player, 9);
  auto enter = world.updateTriggers();
  ASSERT_EQ(enter.size(), 1u);

  // The Enter has already been collected above, so whatever the next update returns was caused by
  // this call.
  c.end(world, checkpoint, player);
  auto exit = world.updateTriggers();
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_EQ(exit[0].kind, Kind::Exit);
  EXPECT_EQ(exit[0].trigger, checkpoint);
  EXPECT_EQ(exit[0].other, player);
  EXPECT_EQ(exit[0].triggerTag, "Checkpoint");
  EXPECT_EQ(exit[0].otherTag, "Player");
  EXPECT_EQ(exit[0].triggerUserValue, 7u);
  EXPECT_EQ(exit[0].otherUserValue, 9u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(world.updateTriggers().empty());

  if (c.restore) {
    c.restore(world, checkpoint, player);
    auto again = world.updateTriggers();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, Kind::Enter);
  }
}

// Removed and cleared colliders have no way back, so their restore is null. Moving the player by 6
// puts its near side at 5.5, clear of the volume's side at 2. Clearing the world takes trigger and
// player away together and must still give one Exit, not two.
INSTANTIATE_TEST_SUITE_P(
    Ways, OverlapEndTest,
    ::testing::Values(
        EndCase{"OtherRemoved", [](PhysicsWorld& w, ColliderId, ColliderId o) { w.remove(o); }, nullptr},
        EndCase{"TriggerRemoved", [](PhysicsWorld& w, ColliderId t, ColliderId) { w.remove(t); }, nullptr},
        EndCase{"OtherDisabled", [](PhysicsWorld& w, ColliderId, ColliderId o) { w.setEnabled(o, false); },
                [](PhysicsWorld& w, ColliderId, ColliderId o) { w.setEnabled(o, true); }},
        EndCase{"TriggerDisabled", [](PhysicsWorld& w, ColliderId t, ColliderId) { w.setEnabled(t, false); },
                [](PhysicsWorld& w, ColliderId t, ColliderId) { w.setEnabled(t, true); }},
        EndCase{"TriggerMovedAway",
                [](PhysicsWorld& w, ColliderId t, ColliderId) { w.setPosition(t, {20.0f, 1.0f, 0.0f}); },
                [](PhysicsWorld& w, ColliderId t, ColliderId) { w.setPosition(t, {0.0f, 1.0f, 0.0f}); }},
        EndCase{"OtherMovedAway",
                [](PhysicsWorld& w, ColliderId, ColliderId o) { w.move(o, {6.0f, 0.0f, 0.0f}); },
                [](PhysicsWorld& w, ColliderId, ColliderId o) { w.move(o, {-6.0f, 0.0f, 0.0f}); }},
        EndCase{"WorldCleared", [](PhysicsWorld& w, ColliderId, ColliderId) { w.clear(); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Same place, same shape and same tag, but a new id. The Exit and the Enter must not cancel out,
// or whoever tracks visitors by id would keep the removed one and never hear of its successor.
TEST_F(TriggerTest, RemovedThenReaddedInOneFrameIsANewCollider) {
  ColliderId zone = addTrigger({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
  ColliderId first = addBox(world, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  ASSERT_EQ(world.updateTriggers().size(), 1u);
  world.remove(first);
  ColliderId second = addBox(world, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, "Enemy");
  ASSERT_NE(first, second);
  auto events = world.updateTriggers();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Exit);
  EXPECT_EQ(events[0].other, first);
  EXPECT_EQ(events[1].kind, Kind::Enter);
  EXPECT_EQ(events[1].other, second);
  EXPECT_EQ(events[1].trigger, zone);
}

}  // namespace
}  // namespace bt::test
