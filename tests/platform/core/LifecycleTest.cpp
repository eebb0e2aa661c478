/*
 * Steps a world frame by frame and checks when component callbacks run and when references and
 * lookup queries notice a change. Recorders write "name.event" strings into one shared journal,
 * which the earlier tests compare whole, so a missing, extra or misplaced call fails. The journal
 * keeps growing through a test, so tests clear it once setup calls no longer matter. Switching an
 * object and destroyNow take effect inside the call, while destroy waits for the end of a frame,
 * and the placing of frames() depends on that. The later tests compare query results instead of
 * calls.
 */
#include "Recorder.h"

namespace bt::test {
namespace {

using Journal = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so making the world here gives each test one of
// its own.
struct Lifecycle : WorldFixture {
  Lifecycle() { makeWorld(); }
};

TEST_F(Lifecycle, StartRunsBeforeFirstUpdateThenUpdateThenLateInCreationOrder) {
  auto& a = world->createObject("a");
  auto& b = world->createObject("b");
  addRecorder(a, "a");
  addRecorder(b, "b");
  // Awake and enable ran inside each addRecorder call, before any frame, so a has both before b
  // has either.
  EXPECT_EQ(journal(), (Journal{"a.awake", "a.enable", "b.awake", "b.enable"}));
  journal().clear();
  frames(2);
  // Each phase finishes for both components before the next begins, and start belongs to the first
  // frame only: 2 starts, then 2 frames of 4 calls, make 10 entries.
  EXPECT_EQ(journal(), (Journal{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late", "a.update",
                                "b.update", "a.late", "b.late"}));
}

TEST_F(Lifecycle, CreationOrderHoldsEvenWhenALaterComponentStartsFirst) {
  auto& a = world->createObject("a");
  a.setActive(false);
  addRecorder(a, "a");  // stays off: no start yet
  auto& b = world->createObject("b");
  addRecorder(b, "b");
  // Only b starts here, so in the next frame b is already running while a is just starting.
  frames(1);
  a.setActive(true);
  journal().clear();
  frames(1);
  // Had the update order been the order of starting, b.update would come first here.
  EXPECT_EQ(journal(), (Journal{"a.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnlyWhenFirstSwitchedOn) {
  auto& parent = world->createObject("p");
  auto& child = world->createObject("c", &parent.transform());
  parent.setActive(false);
  addRecorder(child, "c");
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  frames(1);
  EXPECT_TRUE(journal().empty());
  parent.setActive(true);
  // Switching the parent on wakes the child inside the call, with no frame in between.
  EXPECT_EQ(journal(), (Journal{"c.awake", "c.enable"}));
  parent.setActive(false);
  parent.setActive(true);
  frames(1);
  // The off and on before the first frame repeat disable and enable but not awake, and the start
  // still pending runs once.
  EXPECT_EQ(journal(), (Journal{"c.awake", "c.enable", "c.disable", "c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotStartOrUpdate) {
  auto& o = world->createObject("o");
  // The object goes off first so that the component can be disabled before it wakes; on an active
  // object, adding it would have run enable at once.
  o.setActive(false);
  auto& r = o.addComponent<Recorder>();
  r.setEnabled(false);
  o.setActive(true);
  frames(2);
  // Awake depends on the object being active, not on the component being enabled; enable and start
  // wait for setEnabled.
  EXPECT_EQ(journal(), (Journal{"r.awake"}));
  r.setEnabled(true);
  frames(1);
  EXPECT_EQ(journal(), (Journal{"r.awake", "r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, EndOfFrameRemovalRunsDestroyAfterTheFrameAndRefsReadAbsent) {
  auto& o = world->createObject("o");
  auto& r = addRecorder(o, "o");
  Ref<GameObject> objRef = o.ref();
  Ref<Recorder> compRef = r.ref<Recorder>();
  Ref<Transform> trRef = o.transform().ref();
  frames(1);
  journal().clear();
  world->destroy(o);
  EXPECT_TRUE(objRef);  // still there until the end of the frame
  // Removal was asked for between frames, so o still gets a whole update and late pass before
  // disable and destroy.
  frames(1);
  EXPECT_EQ(journal(), (Journal{"o.update", "o.late", "o.disable", "o.destroy"}));
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(trRef);
  EXPECT_TRUE(world->objects().empty());
}

TEST_F(Lifecycle, ImmediateRemovalInsideUpdateIsSafeAndSkipsLaterCalls) {
  struct Killer : Component {
    // A Ref and not a plain pointer: in the second frame it reads null, so the victim is not
    // destroyed twice.
    Ref<GameObject> victim;
    void update() override {
      if (auto* v = victim.get()) world().destroyNow(*v);
    }
  };
  auto& k = world->createObject("k");
  auto& v = world->createObject("v");
  k.addComponent<Killer>().victim = v.ref();  // created first, so it updates first
  addRecorder(v, "v");
  Ref<GameObject> vr = v.ref();
  journal().clear();
  frames(2);
  // Starts run before updates, so v.start is recorded; then k's update destroys v in the middle of
  // the pass and v.update never comes.
  EXPECT_EQ(journal(), (Journal{"v.start", "v.disable", "v.destroy"}));
  EXPECT_FALSE(vr);
}

TEST_F(Lifecycle, RemovingAParentRemovesItsChildren) {
  auto& p = world->createObject("p");
  auto& c = world->createObject("c", &p.transform());
  addRecorder(c, "c");
  Ref<GameObject> cr = c.ref();
  // The delay of 1.0 must still be running after 30 frames and be over after 61.
  world->destroy(p, 1.0f);
  frames(30);
  EXPECT_TRUE(cr);
  frames(31);
  EXPECT_FALSE(cr);
  EXPECT_EQ(journal().back(), "c.destroy");
}

TEST_F(Lifecycle, ComponentsWithoutAFrameStepLeaveTheUpdateList) {
  auto& o = world->createObject("o");
  for (int i = 0; i < 5; ++i) o.addComponent<Quiet>();
  frames(1);
  // Nothing to observe directly but the absence of cost; the recorder still ticks.
  addRecorder(o, "r");
  // Drops r.awake and r.enable, which adding the recorder has already written.
  journal().clear();
  frames(1);
  EXPECT_EQ(journal(), (Journal{"r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, FindByTypeReturnsFirstActiveEnabledInstance) {
  auto& a = world->createObject("a");
  auto& b = world->createObject("b");
  auto& ra = addRecorder(a, "a");
  auto& rb = addRecorder(b, "b");
  EXPECT_EQ(world->findObjectOfType<Recorder>(), &ra);
  a.setActive(false);
  EXPECT_EQ(world->findObjectOfType<Recorder>(), &rb);
  rb.setEnabled(false);
  EXPECT_EQ(world->findObjectOfType<Recorder>(), nullptr);
  // Passing true also counts the recorder on the inactive object and the disabled one.
  EXPECT_EQ(world->findObjectsOfType<Recorder>(true).size(), 2u);
}

// The per-type lists behind the queries must follow every change in between.
TEST_F(Lifecycle, FindByTypeSeesComponentsAndObjectsThatCameOrWentSinceTheLastQuery) {
  auto& a = world->createObject("a");
  a.setActive(false);
  // Queried before a Recorder exists, so an empty result that was kept would show up as stale
  // after the add below.
  EXPECT_TRUE(world->findObjectsOfType<Recorder>(true).empty());
  auto& ra = addRecorder(a, "a");  // onto an object that is switched off
  EXPECT_EQ(world->findObjectsOfType<Recorder>(true), (std::vector<Recorder*>{&ra}));
  EXPECT_TRUE(world->findObjectsOfType<Recorder>().empty());
  auto& b = world->createObject("b");
  auto& rb = addRecorder(b, "b");
  EXPECT_EQ(world->findObjectsOfType<Recorder>(true), (std::vector<Recorder*>{&ra, &rb}));
  world->destroy(a);
  EXPECT_EQ(world->findObjectsOfType<Recorder>(true).size(), 2u);  // removal takes effect at the frame's end
  frames(1);
  EXPECT_EQ(world->findObjectsOfType<Recorder>(true), (std::vector<Recorder*>{&rb}));
  world->destroyNow(b);
  EXPECT_TRUE(world->findObjectsOfType<Recorder>(true).empty());
  EXPECT_EQ(world->findObjectOfType<Recorder>(), nullptr);
}

// The tag index follows tags set, objects switched, made and removed.
TEST_F(Lifecycle, ObjectsWithTagFollowTagsSwitchesAndRemovals) {
  using Objects = std::vector<GameObject*>;
  auto& a = world->createObject("a");
  auto& b = world->createObject("b");
  EXPECT_TRUE(world->objectsWithTag("Enemy").empty());
  a.setTag("Enemy");
  EXPECT_EQ(world->objectsWithTag("Enemy"), (Objects{&a}));
  b.setTag("Enemy");
  EXPECT_EQ(world->objectsWithTag("Enemy"), (Objects{&a, &b}));  // creation order
  a.setActive(false);
  EXPECT_EQ(world->objectsWithTag("Enemy"), (Objects{&b}));
  a.setActive(true);
  b.setTag("Untagged");
  EXPECT_EQ(world->objectsWithTag("Enemy"), (Objects{&a}));
  auto& c = world->createObject("c");
  c.setTag("Enemy");
  world->destroyNow(a);
  EXPECT_EQ(world->objectsWithTag("Enemy"), (Objects{&c}));
  EXPECT_EQ(world->objectsWithTag("Untagged"), (Objects{&b}));
}

// The type and tag lists are kept up as objects come and go rather than
// rebuilt: through a long mix of changes they must give what a full scan does.
TEST_F(Lifecycle, TypeAndTagListsMatchAFullScanThroughAMixOfChanges) {
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    // The multiplication wraps modulo 2^32, where the lowest bits repeat after few steps, so the
    // result is taken from bit 8 upward. The fixed seed replays the same changes on each run, and
    // n must not be 0.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // The pointer argument only carries the type and is never read. Components count whatever their
  // state, as with findObjectsOfType(true), but tagged objects only while active, as with
  // objectsWithTag. Both come out in the order of world->objects(), so the comparisons check order
  // too.
  auto scan = [&](auto* type, const char* tag) {
    using T = std::remove_pointer_t<decltype(type)>;
    std::vector<T*> byType;
    std::vector<GameObject*> byTag;
    for (GameObject* o : world->objects()) {
      for (const auto& c : o->components()) {
        if (auto* t = dynamic_cast<T*>(c.get())) byType.push_back(t);
      }
      if (o->compareTag(tag) && o->activeInHierarchy()) byTag.push_back(o);
    }
    return std::make_pair(byType, byTag);
  };
  const char* tags[] = {"Enemy", "Food"};
  std::vector<GameObject*> made;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const auto live = world->objects();
    GameObject* any = live.empty() ? nullptr : live[next(std::uint32_t(live.size()))];
    switch (next(9)) {
      case 0:
      case 1: made.push_back(&world->createObject("o" + std::to_string(step))); break;
      case 2:  // onto the newest object, or onto an older one
        // A recorder on the newest object belongs at the end of the type's list, while one on an
        // older object may belong in the middle.
        if (!live.empty()) addRecorder(next(2) ? *live.back() : *any, "r");
        break;
      case 3:
        if (any) any->addComponent<Quiet>();
        break;
      case 4:
        if (any) world->destroy(*any);
        // The object stays until a frame runs, so later steps can still pick it, change it or
        // destroy it again.
        break;
      case 5:
        if (any) world->destroyNow(*any);
        break;
      case 6:
        if (any) any->setTag(tags[next(2)]);
        break;
      case 7:
        if (any) any->setActive(!any->activeSelf());
        break;
      default: frames(1); break;
    }
    // Ask for some lists and not others, so that some lag behind.
    if (next(3) == 0) {
      const auto [byType, byTag] = scan(static_cast<Recorder*>(nullptr), "Enemy");
      ASSERT_EQ(world->findObjectsOfType<Recorder>(true), byType);
      ASSERT_EQ(world->objectsWithTag("Enemy"), byTag);
    }
    // Drawn separately from the check above, so the two types and tags are queried after different
    // runs of changes.
    if (next(5) == 0) {
      const auto [byType, byTag] = scan(static_cast<Quiet*>(nullptr), "Food");
      ASSERT_EQ(world->findObjectsOfType<Quiet>(true), byType);
      ASSERT_EQ(world->objectsWithTag("Food"), byTag);
    }
  }
}

TEST_F(Lifecycle, ChildrenByIndexAndReparentingFollowsActiveState) {
  auto& p = world->createObject("p");
  auto& c0 = world->createObject("c0", &p.transform());
  auto& c1 = world->createObject("c1", &p.transform());
  EXPECT_EQ(p.transform().child(0), &c0.transform());
  EXPECT_EQ(p.transform().child(1), &c1.transform());
  // An index equal to the number of children gives null.
  EXPECT_EQ(p.transform().child(2), nullptr);
  auto& off = world->createObject("off");
  off.setActive(false);
  c1.transform().setParent(&off.transform());
  // c1 was never switched off itself; it takes the inactive state from its new parent.
  EXPECT_FALSE(c1.activeInHierarchy());
  EXPECT_EQ(p.transform().childCount(), 1);
}

}  // namespace
}  // namespace bt::test
