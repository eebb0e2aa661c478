/*
 * Bakes nav meshes from scenes written as JSON text and checks the paths and agent walks they
 * give. Tests either query services->navigation() directly or set an agent's destination and step
 * frames. In the shared layout a wall at x 0 stands between the walker at x -6 and the goal at x
 * 6, so a detour shows as a large z. The cache tests drop world and then services between loads,
 * leaving cacheDir as the link from one bake to the next.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "WorldTestSupport.h"

namespace bt::test {
namespace {

// Ground 40 x 40 m with a wall across the straight line from (-6, 0, 0) to (6, 0, 0).
std::string walledScene() {
  // The wall is 12 m long, from z -6 to 6, on a floor reaching z 20 either way, so there is a way
  // round at both ends.
  return floorBox() + "," + box("Wall", {0, 1, 0}, {1, 2, 12}, "Wall") +
         R"(, { "name": "Walker", "position": [-6, 0, 0], "components": [
              { "type": "NavMeshAgent", "fields": { "speed": 4 } } ] })";
}

// Repeats half the wall's size from walledScene, so the two must change together. Height is
// ignored, and a point exactly on a face counts as outside.
bool insideWall(const Vec3& p) { return std::abs(p.x) < 0.5f && std::abs(p.z) < 6.0f; }

// Switches the named object on when the scene starts, as a level controller does.
class LevelSwitch : public Component {
 public:
  std::string target;
  static void reflect(Reflector<LevelSwitch>& r) { r.field("target", &LevelSwitch::target); }

 protected:
  void start() override {
    // Has to reach inactive objects too, since the target is still off here. It does not stop at
    // the first match, so every object of that name is switched on.
    for (GameObject* o : world().objects()) {
      if (o->name() == target) o->setActive(true);
    }
  }
};

struct WorldNavigation : WorldTest {
  WorldNavigation() { types.add<LevelSwitch>("LevelSwitch"); }
};

TEST_F(WorldNavigation, SceneLoadBakesTheMeshAndAPathGoesAroundTheWall) {
  load(walledScene());
  ASSERT_NE(services->navigation().mesh(), nullptr);
  const auto path = services->navigation().findPath({-6, 0, 0}, {6, 0, 0});
  // A straight path would be two points, start and end; a third means at least one corner.
  ASSERT_GE(path.size(), 3u);
  float widest = 0.0f;
  for (const Vec3& p : path) widest = std::max(widest, std::abs(p.z));
  EXPECT_GT(widest, 6.0f);
  EXPECT_NEAR(path.back().x, 6.0f, 0.3f);
  // The floor ends at x 20. A goal off the mesh gives an empty path, not one to the nearest edge.
  EXPECT_TRUE(services->navigation().findPath({-6, 0, 0}, {60, 0, 0}).empty());
}

TEST_F(WorldNavigation, AgentWalksAroundTheWallAndArrives) {
  load(walledScene());
  auto& agent = get<NavMeshAgent>("Walker");
  Transform& t = object("Walker").transform();
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  int frame = 0;
  // Stops on arrival, so frame holds the travel time that is checked below; 900 frames is the 15 s
  // limit.
  for (; frame < 900 && !agent.arrived(); ++frame) {
    frames(1);
    ASSERT_FALSE(insideWall(t.position())) << "frame " << frame;
    ASSERT_NEAR(t.position().y, 0.0f, 0.05f) << "frame " << frame;
  }
  ASSERT_TRUE(agent.arrived());
  EXPECT_NEAR(t.position().x, 6.0f, 0.3f);
  EXPECT_NEAR(t.position().z, 0.0f, 0.3f);
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
  // About 12 m straight, longer around the wall's end, at 4 m/s.
  EXPECT_GT(frame, 3 * 60);
  // Around the wall's end is about 8.5 m out and 8.5 m back, 17 m or some 255 frames. The straight
  // 12 m would take 180, which is why that is the lower bound.
  EXPECT_LT(frame, 8 * 60);
  // Facing its last leg of travel (+x, give or take the final turn).
  EXPECT_GT((t.rotation() * kForward).x, 0.5f);
}

TEST_F(WorldNavigation, StoppingDistanceEndsTheWalkEarly) {
  load(floorBox() + R"(, { "name": "Walker", "position": [-6, 0, 0], "components": [
        { "type": "NavMeshAgent", "fields": { "speed": 4, "stoppingDistance": 2 } } ] })");
  auto& agent = get<NavMeshAgent>("Walker");
  agent.SetDestination({6, 0, 0});
  frames(300);
  // The goal at x 6 less the stopping distance of 2. Those 10 m take about 150 frames, so 300
  // leaves ample time.
  EXPECT_NEAR(object("Walker").transform().position().x, 4.0f, 0.2f);
  EXPECT_LE(agent.remainingDistance(), 2.0f + 1e-3f);
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(WorldNavigation, PlacingTheObjectByItsTransformWarpsTheAgentAndKeepsTheDestination) {
  load(walledScene());
  auto& agent = get<NavMeshAgent>("Walker");
  agent.SetDestination({6, 0, 0});
  frames(10);
  object("Walker").transform().setPosition({3, 0, 3});
  frames(1);
  const Vec3 p = object("Walker").transform().position();
  EXPECT_LT(glm::distance(Vec3(p.x, 0, p.z), Vec3(3, 0, 3)), 0.2f);
  EXPECT_TRUE(agent.hasPath());
  // From (3, 3) the goal is 4.2 m away with no wall between. Distance left over from the old route
  // would be far longer.
  EXPECT_NEAR(agent.remainingDistance(), glm::distance(Vec3(3, 0, 3), Vec3(6, 0, 0)), 0.3f);
}

TEST_F(WorldNavigation, SwitchedOffAgentStands) {
  load(walledScene());
  auto& agent = get<NavMeshAgent>("Walker");
  agent.SetDestination({6, 0, 0});
  agent.setEnabled(false);
  frames(30);
  EXPECT_NEAR(object("Walker").transform().position().x, -6.0f, 1e-4f);
  agent.setEnabled(true);
  // No new SetDestination: the goal given before the agent was switched off must still be there.
  frames(30);
  EXPECT_GT(glm::distance(object("Walker").transform().position(), Vec3(-6, 0, 0)), 1.0f);
}

TEST_F(WorldNavigation, OptedOutAndMovingCollidersStayOutOfTheBake) {
  load(floorBox() + "," + box("Fence", {0, 1, 0}, {1, 2, 40}) +
       R"(, { "name": "Ghost", "position": [0, 1, 0], "components": [ { "type": "BoxCollider", "fields": {
              "size": [1, 2, 40], "navigation": false } } ] })");
  EXPECT_TRUE(services->navigation().findPath({-6, 0, 0}, {6, 0, 0}).empty());  // the fence splits the ground
  object("Fence").setActive(false);
  ASSERT_TRUE(services->navigation().bake());
  // Ghost still fills the fence's place at the same size, so a path here is what shows that its
  // navigation flag keeps it out of the bake.
  EXPECT_FALSE(services->navigation().findPath({-6, 0, 0}, {6, 0, 0}).empty());
}

TEST_F(WorldNavigation, TheSameGeometryLoadsFromTheCacheNextTime) {
  load(walledScene());
  EXPECT_FALSE(services->navigation().lastBakeFromCache());
  const auto first = services->navigation().findPath({-6, 0, 0}, {6, 0, 0});
  world.reset();
  services.reset();
  load(walledScene());
  EXPECT_TRUE(services->navigation().lastBakeFromCache());
  EXPECT_EQ(services->navigation().findPath({-6, 0, 0}, {6, 0, 0}), first);
}

TEST_F(WorldNavigation, ACachedMeshOfGarbageIsBakedOverAndTheLogSaysSo) {
  load(walledScene());
  const auto first = services->navigation().findPath({-6, 0, 0}, {6, 0, 0});
  world.reset();
  services.reset();
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(cacheDir)) {
    std::string garbage(e.file_size(), '\0');
    // Keeps the file's size and changes its content, by fixed arithmetic so that every run writes
    // the same bytes.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
    std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << garbage;
    ++files;
  }
  ASSERT_EQ(files, 1);
  logs.expectError("nav: cached mesh is not a nav mesh file");
  load(walledScene());
  EXPECT_FALSE(services->navigation().lastBakeFromCache());
  EXPECT_TRUE(logs.contains("is no mesh this game can use; baking afresh over it", LogLevel::Warning));
  EXPECT_EQ(services->navigation().findPath({-6, 0, 0}, {6, 0, 0}), first);
  // A third start, to show that the fresh bake was also written to the cache and not just used in
  // memory.
  world.reset();
  services.reset();
  load(walledScene());
  EXPECT_TRUE(services->navigation().lastBakeFromCache()) << "the fresh bake took the garbage's place";
}

TEST_F(WorldNavigation, TheBakeSeesTheLevelAsItsStartSetItUp) {
  load(floorBox() + "," + R"({ "name": "Level3", "active": false, "children": [ )" +
       box("Fence", {0, 1, 0}, {1, 2, 40}) + R"( ] },
       { "name": "GM", "components": [ { "type": "LevelSwitch", "fields": { "target": "Level3" } } ] })");
  // Gives LevelSwitch its start. A mesh without the fence, which is saved inactive, would leave
  // the floor open and a path would be found.
  frames(1);
  EXPECT_TRUE(services->navigation().findPath({-6, 0, 0}, {6, 0, 0}).empty());
}

TEST_F(WorldNavigation, ANewSceneGetsItsOwnMeshAndItsAgentsWalkOnIt) {
  load(walledScene());
  frames(5);
  const auto firstGeneration = services->navigation().meshGeneration();
  // Loaded over the running scene with no reset, so both generation numbers come from one count.
  load(floorBox("Meadow", 20.0f) + R"(, { "name": "Walker2", "position": [-5, 0, -5], "components": [
        { "type": "NavMeshAgent", "fields": { "speed": 5 } } ] })");
  auto& agent = get<NavMeshAgent>("Walker2");
  agent.SetDestination({5, 0, 5});
  frames(240);
  EXPECT_GT(services->navigation().meshGeneration(), firstGeneration);
  EXPECT_TRUE(agent.arrived());
  EXPECT_EQ(world->findObject("Wall"), nullptr);
}

TEST_F(WorldNavigation, RebakingWhileAnAgentWalksKeepsItGoing) {
  load(walledScene());
  auto& agent = get<NavMeshAgent>("Walker");
  agent.SetDestination({6, 0, 0});
  frames(30);
  object("Wall").setActive(false);
  // The mesh is replaced mid-walk, about 2 m in; the agent must carry its destination over to the
  // new one.
  ASSERT_TRUE(services->navigation().bake());
  for (int i = 0; i < 600 && !agent.arrived(); ++i) frames(1);
  EXPECT_TRUE(agent.arrived());
}

TEST_F(WorldNavigation, SceneWithoutGeometryHasNoMeshAndAgentsWait) {
  load(R"({ "name": "Walker", "components": [ { "type": "NavMeshAgent" } ] })");
  EXPECT_EQ(services->navigation().mesh(), nullptr);
  // True means the destination was accepted, not that it can be reached: without a mesh the agent
  // keeps its place.
  EXPECT_TRUE(get<NavMeshAgent>("Walker").SetDestination({5, 0, 0}));
  frames(10);
  EXPECT_EQ(object("Walker").transform().position(), Vec3(0.0f));
  EXPECT_TRUE(services->navigation().findPath({0, 0, 0}, {1, 0, 0}).empty());
}

}  // namespace
}  // namespace bt::test
