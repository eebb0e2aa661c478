/*
 * Steps a world holding a box trigger and a moving sphere, and checks which enter and exit events
 * reach each side and in what order. The fixture loads both with a recording component; the tests
 * move or switch objects, run frames and compare the lines gathered in the shared events list.
 * Where a test clears that list midway, the later comparison covers just what came after.
 */
#include "WorldTestSupport.h"

namespace bt::test {
namespace {

using Events = std::vector<std::string>;

// A trigger volume at x in [4, 6] and a "Player" sphere moved by its transform.
struct WorldTriggers : WorldTest {
  WorldTriggers() {
    load(R"({ "name": "Checkpoint", "tag": "Finish", "position": [5, 0, 0], "components": [
              { "type": "BoxCollider", "fields": { "size": [2, 2, 2], "isTrigger": true } },
              { "type": "TriggerLog", "fields": { "label": "cp" } } ] },
            { "name": "Player", "tag": "Player", "components": [
              { "type": "SphereCollider", "fields": { "radius": 0.4 } },
              { "type": "TriggerLog", "fields": { "label": "pl" } } ] })");
  }
  // Visits steps + 1 positions, both ends included, with one frame at each. walk(0, 10, 100) moves
  // 0.1 per frame, so the sphere of radius 0.4 meets the volume's face at x 4 once its centre is
  // near 3.6 and is clear of the far face past 6.4. steps must be above 0, since 0 / 0 gives NaN
  // as the position.
  void walk(float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
      object("Player").transform().setPosition({from + (to - from) * float(i) / float(steps), 0, 0});
      frames(1);
    }
  }
};

TEST_F(WorldTriggers, CrossingAVolumeEntersAndLeavesOnceEachForBothObjects) {
  walk(0, 10, 100);
  EXPECT_EQ(events, (Events{"cp.enter:Player:Player", "pl.enter:Checkpoint:Finish", "cp.exit:Player:Player",
                            "pl.exit:Checkpoint:Finish"}));
}

TEST_F(WorldTriggers, SeveralCrossingsInOneFrameComeInCreationOrder) {
  for (const char* name : {"Pond", "Cave"}) {
    auto& v = world->createObject(name);
    v.transform().setPosition({20, 0, 0});
    // Kept off while it is built, so label and out are set before the volume can report anything;
    // load() wires just the logs that exist when it runs.
    v.setActive(false);
    v.addComponent<BoxCollider>().isTrigger = true;
    auto& log = v.addComponent<TriggerLog>();
    log.label = name;
    log.out = &events;
    v.setActive(true);
  }
  frames(1);
  object("Player").transform().setPosition({20, 0, 0});
  frames(1);
  EXPECT_EQ(events, (Events{"Pond.enter:Player:Player", "pl.enter:Pond:Untagged", "Cave.enter:Player:Player",
                            "pl.enter:Cave:Untagged"}));
  events.clear();
  // One jump leaves two volumes and lands in a third. Checkpoint is older than Pond and Cave, yet
  // its enter is expected last: the exits come first.
  object("Player").transform().setPosition({5, 0, 0});
  frames(1);
  EXPECT_EQ(events, (Events{"Pond.exit:Player:Player", "pl.exit:Pond:Untagged", "Cave.exit:Player:Player",
                            "pl.exit:Cave:Untagged", "cp.enter:Player:Player", "pl.enter:Checkpoint:Finish"}));
}

TEST_F(WorldTriggers, StandingInsideGivesNoRepeats) {
  walk(0, 5, 20);
  frames(30);
  EXPECT_EQ(events, (Events{"cp.enter:Player:Player", "pl.enter:Checkpoint:Finish"}));
}

TEST_F(WorldTriggers, SwitchingTheObjectOffInsideTellsOnlyTheVolumeAndOnSwitchingBackItEntersAgain) {
  walk(0, 5, 20);
  events.clear();
  // The inactive player misses its own exit line, and that line is not made up for when the player
  // is switched on again below.
  object("Player").setActive(false);
  frames(3);
  EXPECT_EQ(events, (Events{"cp.exit:Player:Player"}));
  events.clear();
  object("Player").setActive(true);
  frames(3);
  EXPECT_EQ(events, (Events{"cp.enter:Player:Player", "pl.enter:Checkpoint:Finish"}));
}

TEST_F(WorldTriggers, SwitchingOnlyTheColliderOffCountsAsLeaving) {
  walk(0, 5, 20);
  events.clear();
  get<SphereCollider>("Player").setEnabled(false);
  frames(2);
  // The object is still active, so its components hear of it too.
  EXPECT_EQ(events, (Events{"cp.exit:Player:Player", "pl.exit:Checkpoint:Finish"}));
}

TEST_F(WorldTriggers, TheTagIsReadWhenTheEventIsDelivered) {
  object("Player").setTag("Untagged");
  walk(0, 5, 20);
  EXPECT_EQ(events.front(), "cp.enter:Player:Untagged");
}

TEST_F(WorldTriggers, DestroyingTheVolumeFromItsOwnEnterIsSafe) {
  struct Eater : Component {
   protected:
    void onTriggerEnter(Collider& other) override {
      if (other.compareTag("Player")) world().destroyNow(gameObject());
    }
  };
  // Added after the TriggerLog, so the log is told first and the volume is destroyed while its own
  // callback is still running.
  object("Checkpoint").addComponent<Eater>();
  walk(0, 10, 100);
  EXPECT_EQ(world->findObject("Checkpoint"), nullptr);
  // The log before the eater heard the entry; the player's side was skipped with the volume gone.
  EXPECT_EQ(events, (Events{"cp.enter:Player:Player"}));
}

TEST_F(WorldTriggers, AVolumeOnTheTerrainDoesNotReportTheGround) {
  auto& ground = world->createObject("Ground");
  ground.transform().setPosition({-10, -0.5f, -10});
  ground.addComponent<TerrainCollider>();
  frames(3);
  EXPECT_TRUE(events.empty());
}

TEST_F(WorldTriggers, ACharacterControllerIsReportedLikeAnyCollider) {
  auto& mover = world->createObject("Walker");
  mover.setTag("Ally");
  mover.transform().setPosition({5, -0.5f, 0});
  // Walker carries no TriggerLog, so one line is expected, from the volume's side.
  mover.addComponent<CharacterController>().radius = 0.3f;
  frames(2);
  EXPECT_EQ(events, (Events{"cp.enter:Walker:Ally"}));
}

}  // namespace
}  // namespace bt::test
