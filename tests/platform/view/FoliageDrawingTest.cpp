// Foliage fading in the frame: a scatter's merged scenery is drawn in pieces
// around a fading copy (the copy dithered, the rest whole and nothing twice),
// and a copy drawn on its own carries its cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/World.h"
#include "platform/render/NullRenderer.h"
#include "platform/terrain/Scatter.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/SceneRenderer.h"
#include "platform/view/WorldDrawing.h"
#include "platform/world/CharacterController.h"
#include "platform/world/Foliage.h"
#include "platform/world/WorldServices.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct FoliageDrawing : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::shared_ptr<WorldServices> services;
  ScreenInfo screen;
  NullRenderer renderer;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<SceneRenderer> view;
  LogCapture logs;

  FoliageDrawing() {
    registerUiComponents(types);
    registerWorldComponents(types);
    registerTerrainComponents(types);
    types.add<Camera>("Camera");
    types.add<FollowCamera>("FollowCamera");
    const char* env = std::getenv("BT_ASSET_DIR");
    const std::filesystem::path assets = env ? env : BT_TEST_ASSET_DIR;
    world = std::make_unique<World>(WorldSettings{assets, &types});
    WorldServicesSettings s;
    s.assetDir = assets;
    s.loadImages = false;
    services = installWorldServices(*world, s);
    world->setService(&screen);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    view = std::make_unique<SceneRenderer>(*world, renderer, assets);
    view->setCameraProvider([this] { return currentCameraView(*world); });
    addWorldDrawing(*view);
  }
  ~FoliageDrawing() override {
    view.reset();
    world.reset();
    services.reset();
  }
};

TEST_F(FoliageDrawing, AFadingCopyIsDrawnDitheredAndTheRestOfItsMergeWholeAndOnce) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Floor", "position": [4, -0.5, 4], "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}}]},
    {"name": "Scatter", "components": [{"type": "Scatter", "fields": {
      "prefabs": ["prefabs/world/bush_a.json", "prefabs/world/rock_a.json", "prefabs/world/bush_b.json"],
      "count": 5, "seed": 3, "areaCenter": [8, 8], "areaSize": [8, 8], "spacing": 3,
      "scaleMin": 1.1, "scaleMax": 1.1}}]},
    {"name": "Lone", "components": [{"type": "Model", "fields": {"model": "bush_a"}}, {"type": "Foliage"}]},
    {"id": "rabbit", "name": "Rabbit", "components": [{"type": "CharacterController", "fields": {"radius": 0.25, "height": 0.6, "center": [0, 0.3, 0]}}]},
    {"name": "Camera", "components": [{"type": "Camera"}, {"type": "FollowCamera", "fields": {"target": "rabbit"}}]}
  ]})"));
  GameObject* scatter = world->findObject("Scatter");
  ASSERT_NE(scatter, nullptr);
  Foliage* copy = nullptr;
  for (Foliage* f : world->findObjectsOfType<Foliage>()) {
    // The first: the merge goes on after it.
    if (f->transform().parent() == &scatter->transform()) {
      copy = f;
      break;
    }
  }
  ASSERT_NE(copy, nullptr);
  // The line of sight runs through the copy, and through the lone bush halfway to it.
  const Vec3 at = copy->transform().position();
  Transform& rabbit = world->findObject("Rabbit")->transform();
  rabbit.setPosition(at + Vec3(0.0f, 0.0f, 1.5f));
  const Vec3 eye = at + Vec3(0.0f, 0.3f, -5.0f);
  world->findObject("Lone")->transform().setPosition(at + Vec3(0.0f, 0.0f, -2.5f));
  GameObject& cam = *world->findObject("Camera");
  cam.getComponent<FollowCamera>()->setEnabled(false);
  cam.transform().setPositionAndRotation(eye, lookRotation(glm::normalize(rabbit.position() + Vec3(0, 0.3f, 0) - eye)));

  auto draws = [&] {
    std::map<std::uint64_t, std::vector<MeshDraw>> byMesh;
    for (const MeshDraw& d : view->buildFrame().opaque) {
      byMesh[(std::uint64_t(d.mesh.index) << 32) | d.mesh.generation].push_back(d);
    }
    return byMesh;
  };
  view->render();
  const std::uint32_t solidTriangles = renderer.stats().triangles;
  ASSERT_GT(solidTriangles, 0u);
  for (const auto& [mesh, list] : draws()) {
    for (const MeshDraw& d : list) {
      EXPECT_EQ(d.cover, 1.0f);
      EXPECT_EQ(d.indexCount, 0u);
    }
  }
  for (int i = 0; i < 12; ++i) world->step(1.0 / 60.0);
  ASSERT_TRUE(copy->seeThrough());
  ASSERT_TRUE(world->findObject("Lone")->getComponent<Foliage>()->seeThrough());

  int dithered = 0, lone = 0;
  for (auto& [mesh, list] : draws()) {
    if (list.size() == 1 && list[0].indexCount == 0) {
      // Whole: a merge with nothing fading, or the lone bush's own mesh.
      lone += list[0].cover < 1.0f;
      continue;
    }
    // The pieces of one merge follow each other without a gap or an overlap.
    std::sort(list.begin(), list.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.firstIndex < b.firstIndex; });
    std::uint32_t next = 0;
    for (const MeshDraw& d : list) {
      EXPECT_GT(d.indexCount, 0u);
      EXPECT_EQ(d.firstIndex, next);
      next = d.firstIndex + d.indexCount;
      if (d.cover < 1.0f) {
        ++dithered;
        EXPECT_LE(d.cover, Foliage::kSeeThroughCover);
      }
    }
  }
  EXPECT_GE(dithered, 1);
  EXPECT_EQ(lone, 1);
  view->render();
  EXPECT_EQ(renderer.stats().triangles, solidTriangles);  // the pieces add up to the merges
}

// Creatures in the frame by their distance: a near one whole with its ground
// shadow, one past 4.5 m as its far version (the same parts in fewer triangles,
// posed alike) without its shadow, one past 10 m as its tiny version (fewer
// parts again, posed alike), one past 30 m without its small parts, and one
// wholly past the fog's end not at all.
using CreatureDrawing = FoliageDrawing;

TEST_F(CreatureDrawing, FartherOnesDrawLessAndNoneIsDrawnPastTheFog) {
  types.add<Environment>("Environment");
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Env", "components": [{"type": "Environment", "fields": {"fogStart": 20, "fogEnd": 60}}]},
    {"name": "Camera", "position": [0, 1, 0], "components": [{"type": "Camera", "fields": {"farClipPlane": 500}}]},
    {"name": "Scorpion", "components": [{"type": "Model", "fields": {"model": "scorpion"}}, {"type": "Animation"}]}
  ]})"));
  Transform& scorpion = world->findObject("Scorpion")->transform();
  world->findObject("Camera")->transform().setRotation(lookRotation(Vec3(0, 0, 1)));
  struct Seen {
    std::size_t parts, shadows;
    std::uint32_t triangles;
    std::vector<Mat4> matrices;
  };
  auto seenAt = [&](float z) {
    scorpion.setPosition({0, 0, z});
    const RenderFrame& f = view->buildFrame();
    Seen seen{f.opaque.size(), f.transparent.size(), 0, {}};
    for (const MeshDraw& d : f.opaque) seen.matrices.push_back(glm::translate(Mat4(1.0f), Vec3(0, 0, -z)) * d.world);
    view->render();
    seen.triangles = renderer.stats().triangles;
    return seen;
  };
  const Seen near = seenAt(4.0f), low = seenAt(7.0f), tiny = seenAt(15.0f), far = seenAt(40.0f), fogged = seenAt(70.0f);
  ASSERT_GT(near.parts, 0u);
  EXPECT_EQ(near.shadows, 1u);
  // The far version has every part, its eyes too (they shine at night).
  EXPECT_EQ(low.parts, near.parts);
  EXPECT_LT(low.triangles, near.triangles / 2);
  EXPECT_EQ(low.shadows, 0u);
  EXPECT_GT(tiny.parts, 0u);
  EXPECT_LT(tiny.parts, low.parts);
  EXPECT_LT(tiny.triangles, low.triangles * 3 / 5);
  EXPECT_EQ(tiny.shadows, 0u);
  // Every part where the near version puts one: the far and tiny ones are posed by the same node matrices.
  for (const Seen* version : {&low, &tiny}) {
    for (std::size_t i = 0; i < version->matrices.size(); ++i) {
      const bool matched = std::any_of(near.matrices.begin(), near.matrices.end(), [&](const Mat4& n) {
        for (int c = 0; c < 4; ++c) {
          if (glm::length(version->matrices[i][c] - n[c]) >= 1e-4f) return false;
        }
        return true;
      });
      EXPECT_TRUE(matched) << (version == &low ? "far" : "tiny") << " part " << i << " sits where no near part does";
    }
  }
  EXPECT_GT(far.parts, 0u);
  EXPECT_LT(far.parts, near.parts);
  EXPECT_EQ(far.shadows, 0u);
  EXPECT_EQ(fogged.parts, 0u);
  EXPECT_EQ(fogged.shadows, 0u);
}

}  // namespace
}  // namespace bt::test
