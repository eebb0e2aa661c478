/*
 * Checks the generation-safe handle pool and the headless renderer through what they return, count
 * and log. Meshes and images go in through the create calls, which answer with a handle or an
 * invalid one plus a logged reason. The handles then travel in a RenderFrame to render(), and the
 * statistics show what was drawn or skipped. One test needs no renderer and looks only at how a
 * frame is cleared for reuse.
 */
#include <gtest/gtest.h>

#include "platform/render/NullRenderer.h"
#include "support/LogCapture.h"

namespace bt {
namespace {

MeshData triangle() {
  MeshData m;
  m.name = "tri";
  m.vertices.resize(3);
  m.indices = {0, 1, 2};
  return m;
}

TEST(DeviceHandlePoolTest, StaleHandleReadsAsAbsentAfterSlotReuse) {
  HandlePool<MeshTag, int> pool;
  const MeshHandle a = pool.add(1);
  ASSERT_TRUE(pool.remove(a).has_value());
  const MeshHandle b = pool.add(2);
  EXPECT_EQ(a.index, b.index);  // the slot is reused...
  EXPECT_EQ(pool.get(a), nullptr);  // ...but the old handle doesn't see the new value
  ASSERT_NE(pool.get(b), nullptr);
  EXPECT_EQ(*pool.get(b), 2);
  // Removing through the stale handle must fail without touching the slot's new owner, so the pool
  // still holds one value below.
  EXPECT_FALSE(pool.remove(a).has_value());
  EXPECT_EQ(pool.get(MeshHandle{}), nullptr);
  EXPECT_EQ(pool.size(), 1u);
}

// A mesh that must be refused; reason is a piece of text the logged error has to contain.
struct BadMesh {
  const char* name;
  MeshData mesh;
  const char* reason;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const BadMesh& c, std::ostream* os) { *os << c.name; }

class DeviceNullRendererBadMeshTest : public ::testing::TestWithParam<BadMesh> {};

TEST_P(DeviceNullRendererBadMeshTest, IsRefusedWithAReason) {
  test::LogCapture logs;
  logs.expectError("refused");
  NullRenderer r;
  EXPECT_FALSE(r.createMesh(GetParam().mesh).valid());
  EXPECT_TRUE(logs.contains(GetParam().reason, LogLevel::Error));
  EXPECT_EQ(r.liveMeshes(), 0u);
}

MeshData withIndices(std::vector<std::uint32_t> idx) {
  MeshData m = triangle();
  m.indices = std::move(idx);
  return m;
}

// An empty index list has to be refused too, although 0 divides by 3. The indices 0, 1, 3 pass the
// count check and fail only because three vertices allow 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceNullRendererBadMeshTest,
    ::testing::Values(BadMesh{"no_vertices", MeshData{"empty", {}, {0, 1, 2}}, "no vertices"},
                      BadMesh{"no_indices", withIndices({}), "multiple of 3"},
                      BadMesh{"partial_triangle", withIndices({0, 1}), "multiple of 3"},
                      BadMesh{"index_out_of_range", withIndices({0, 1, 3}), "index 3 out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceNullRendererTest, RefusesImageWhosePixelsDontMatchItsSize) {
  test::LogCapture logs;
  logs.expectError("texture refused");
  NullRenderer r;
  // A 4 x 4 RGBA image needs 64 bytes and this one has 63; the push_back below supplies the last.
  ImageData img{4, 4, std::vector<std::uint8_t>(4 * 4 * 4 - 1)};
  EXPECT_FALSE(r.createTexture(img).valid());
  img.rgba.push_back(0);
  const TextureHandle t = r.createTexture(img);
  ASSERT_TRUE(t.valid());
  EXPECT_EQ(r.textureSize(t), glm::ivec2(4, 4));
  r.destroyTexture(t);
  EXPECT_EQ(r.textureSize(t), glm::ivec2(0));
}

TEST(DeviceNullRendererTest, CountsWhatAFrameDrawsAndSkipsStaleMeshes) {
  NullRenderer r;
  const MeshHandle kept = r.createMesh(triangle());
  const MeshHandle gone = r.createMesh(triangle());
  r.destroyMesh(gone);

  RenderFrame f;
  f.camera = CameraView{};
  f.opaque.push_back({.mesh = kept});
  f.opaque.push_back({.mesh = gone});
  f.transparent.push_back({.mesh = kept, .alpha = 0.5f});
  f.particles.push_back({ParticleBlend::Additive, {}, std::vector<Particle>(5)});
  f.ui.push_back(UiImage{.rect = {0, 0, 10, 10}});
  f.ui.push_back(UiText{.text = "hi"});
  // A clip entry counts as neither image nor text, but it still makes the frame's UI list three
  // long.
  f.ui.emplace_back(std::in_place_type<UiClip>);
  r.render(f);

  const RenderStats& s = r.stats();
  EXPECT_EQ(s.frames, 1u);
  // The kept mesh is drawn once opaque and once transparent, one triangle each time; the destroyed
  // one adds only to skippedDraws.
  EXPECT_EQ(s.meshDraws, 2u);
  EXPECT_EQ(s.triangles, 2u);
  EXPECT_EQ(s.skippedDraws, 1u);
  EXPECT_EQ(s.particles, 5u);
  EXPECT_EQ(s.uiImages, 1u);
  EXPECT_EQ(s.uiTexts, 1u);
  ASSERT_NE(r.lastFrame(), nullptr);
  EXPECT_EQ(r.lastFrame()->ui.size(), 3u);

  // Without a camera only the UI is drawn; the counts are per frame.
  f.camera.reset();
  r.render(f);
  // The frame counter is the exception: it runs on across render() calls while the other counts
  // start again.
  EXPECT_EQ(r.stats().frames, 2u);
  EXPECT_EQ(r.stats().meshDraws, 0u);
  EXPECT_EQ(r.stats().particles, 0u);
  EXPECT_EQ(r.stats().uiImages, 1u);
}

TEST(DeviceNullRendererTest, ClearKeepsFrameSettingsButEmptiesLists) {
  RenderFrame f;
  f.camera = CameraView{};
  f.fog.mode = FogMode::Linear;
  f.opaque.resize(10);
  f.ui.emplace_back(std::in_place_type<UiClip>);
  f.clear();
  EXPECT_TRUE(f.opaque.empty());
  EXPECT_TRUE(f.ui.empty());
  // Keeping the capacity lets the next frame refill the list without allocating again.
  EXPECT_GE(f.opaque.capacity(), 10u);
  EXPECT_TRUE(f.camera.has_value());
  EXPECT_EQ(f.fog.mode, FogMode::Linear);
}

TEST(DeviceNullRendererTest, ScreenshotIsRefusedHeadless) {
  test::LogCapture logs;
  NullRenderer r({{320, 200}});
  EXPECT_EQ(r.outputSize(), glm::ivec2(320, 200));
  EXPECT_FALSE(r.screenshot("/nonexistent/null.png"));
  EXPECT_TRUE(logs.contains("headless", LogLevel::Warning));
}

}  // namespace
}  // namespace bt
