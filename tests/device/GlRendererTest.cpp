/*
 * Draws frames with the GL renderer into an offscreen window, reads the pixels back and checks
 * colours, positions and draw counts. GlFixture holds one window and one renderer in static
 * members for a whole test suite: a test fills a RenderFrame, draw renders it and returns the
 * picture, and pixel, near and ink judge it, while stats tells about the latest render. Because
 * the renderer outlives the test, one that changes the render scale, the window size or the
 * current context puts it back. The two check functions hold comparisons that run on both desktop
 * GL and OpenGL ES.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "device/DesktopWindow.h"
#include "device/GlRenderer.h"
#include "KeepDrivers.h"
#include "device/demo/DemoScene.h"
#include "platform/anim/ModelAsset.h"
#include "platform/render/DayLight.h"
#include "platform/render/ImageFile.h"
#include "platform/render/NullRenderer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// Big enough for the demo's panel and banner not to overlap.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

// Rows run from the top of the picture, four bytes a pixel. At width 960, pixel (2, 1) starts at
// byte (960 + 2) x 4 = 3848. The widening comes before the product, and there is no bounds check:
// x and y must lie in the image.
glm::ivec4 pixel(const ImageData& img, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
  return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

glm::ivec3 bytes(glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }

bool near(glm::ivec4 p, glm::ivec3 c, int tolerance = 2) {
  return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
         std::abs(p.b - c.b) <= tolerance;
}

// The box starts inside out, so the first pixel found sets all four sides, which are inclusive.
// With no pixel found max stays below min and a width taken from it is negative, so a check for
// emptiness goes by count.
struct InkBox {
  int count = 0;
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Pixels brighter than `threshold` in the red channel inside a region.
InkBox ink(const ImageData& img, int x0, int y0, int x1, int y1, int threshold = 128) {
  // The far edges are exclusive and the region is cut to the image, so a caller may pass one that
  // sticks out. Going by red alone lets the outline test tell red ink from blue glyphs.
  InkBox b;
  for (int y = std::max(y0, 0); y < std::min(y1, img.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x) {
      if (pixel(img, x, y).r > threshold) {
        ++b.count;
        b.minX = std::min(b.minX, x);
        b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
      }
    }
  }
  return b;
}

// Base of the GL suites. Its static window and renderer are opened once per suite and closed at
// its end, so that suites with other settings can follow one another in the same statics. A suite
// that gets no GL context skips its tests in SetUp instead of failing.
class GlFixture : public ::testing::Test {
 protected:
  // Opens the suite's pair. The raw statics take ownership through release, and the renderer is
  // tried only when there is a window. The es flag is a wish: the ES tests ask isOpenGlEs again,
  // as the context may be of the other kind.
  static void openWindow(bool es) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    keepGlDriversLoaded();
    DesktopWindowSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.openGlEs = es;
    s.vsync = false;
    window_ = DesktopWindow::create(s).release();
    if (window_) renderer_ = GlRenderer::create(*window_).release();
  }
  static void SetUpTestSuite() { openWindow(false); }
  static void TearDownTestSuite() {
    // The renderer goes first, while the window it was created on still exists; deleting null is
    // harmless when opening failed.
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_ || !renderer_) GTEST_SKIP() << "no GL context with the offscreen driver";
  }

  static RenderFrame uiOnly() {
    RenderFrame f;
    f.clearColor = {0, 0, 0, 1};
    return f;
  }

  // Render and read-back belong together: the picture and the renderer's stats both describe this
  // frame until the next draw, so counts that are needed later have to be copied before drawing
  // again.
  ImageData draw(const RenderFrame& f) {
    renderer_->render(f);
    return renderer_->readPixels();
  }

  static DesktopWindow* window_;
  static GlRenderer* renderer_;
};
DesktopWindow* GlFixture::window_ = nullptr;
GlRenderer* GlFixture::renderer_ = nullptr;

using DeviceGlRendererTest = GlFixture;

TEST_F(DeviceGlRendererTest, DemoSceneDrawsPanelAndTextWhereTheyBelong) {
  test::LogCapture logs;
  demo::DemoScene scene(*renderer_);
  RenderFrame f;
  scene.fill(f, 0.0f, renderer_->outputSize());
  const ImageData img = draw(f);
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  EXPECT_EQ(renderer_->stats().skippedDraws, 0u);
  // Each mesh draw handed in must be accounted for as drawn or culled; with none skipped the two
  // add up to the lists' sizes.
  EXPECT_EQ(renderer_->stats().meshDraws + renderer_->stats().culledDraws,
            f.opaque.size() + f.transparent.size());
  EXPECT_GT(renderer_->stats().culledDraws, 0u);  // the camera sees part of the island
  EXPECT_GT(renderer_->stats().particles, 0u);

  // The 3D scene covers the screen: (almost) nothing is left in the clear colour.
  const glm::ivec3 clear = bytes(f.clearColor);
  int cleared = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) cleared += near(pixel(img, x, y), clear, 1);
  }
  EXPECT_LT(cleared, img.width * img.height / 100);

  // The panel's corners, away from any text, are exactly the panel colour.
  const UiRect p = demo::DemoScene::kPanel;
  const glm::ivec3 panel = bytes(demo::DemoScene::kPanelColor);
  // The far corners subtract 4 because the last pixel inside is at width - 1, which makes each
  // point three pixels in from its edges.
  for (auto [x, y] : {std::pair{p.x + 3, p.y + 3}, std::pair{p.x + p.width - 4, p.y + 3},
                      std::pair{p.x + 3, p.y + p.height - 4},
                      std::pair{p.x + p.width - 4, p.y + p.height - 4}}) {
    EXPECT_TRUE(near(pixel(img, static_cast<int>(x), static_cast<int>(y)), panel))
        << "at " << x << "," << y;
  }

  // Title-coloured (yellow) pixels exist only inside the box the layout promises.
  const UiRect t = demo::DemoScene::kTitle;
  // The measured size, centred in kTitle, gives the box where the title must lie; two pixels of
  // slack on each side allow for soft glyph edges. Counting yellow over the whole panel, not just
  // the box, is what shows text that strayed.
  const glm::vec2 size = renderer_->measureText("Burrowtide", {.pixelSize = 32, .bold = true});
  const float bx = t.x + (t.width - size.x) / 2, by = t.y + (t.height - size.y) / 2;
  int inside = 0, outside = 0;
  for (int y = static_cast<int>(p.y); y < static_cast<int>(p.y + p.height); ++y) {
    for (int x = static_cast<int>(p.x); x < static_cast<int>(p.x + p.width); ++x) {
      const glm::ivec4 c = pixel(img, x, y);
      const bool yellow = c.r > 180 && c.g > 190 && c.b < 100;
      if (!yellow) continue;
      const bool inBox = x >= bx - 2 && x <= bx + size.x + 2 && y >= by - 2 && y <= by + size.y + 2;
      (inBox ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

TEST_F(DeviceGlRendererTest, WithoutCameraOnlyClearAndUi) {
  RenderFrame f = uiOnly();
  f.clearColor = {0.2f, 0.4f, 0.6f, 1};
  MeshData m;
  m.vertices.resize(3);
  m.indices = {0, 1, 2};
  const MeshHandle h = renderer_->createMesh(m);
  f.opaque.push_back({.mesh = h});
  f.ui.push_back(UiImage{.rect = {10, 10, 20, 20}, .color = {1, 0, 0, 1}});
  const ImageData img = draw(f);
  EXPECT_TRUE(near(pixel(img, 300, 200), bytes(f.clearColor)));
  EXPECT_TRUE(near(pixel(img, 15, 15), {255, 0, 0}));
  EXPECT_EQ(renderer_->stats().meshDraws, 0u);
  renderer_->destroyMesh(h);
}

struct AlignCase {
  const char* name;
  TextAlignH h;
  TextAlignV v;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class DeviceGlTextAlignTest : public GlFixture, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DeviceGlTextAlignTest, InkSitsOnTheRequestedSide) {
  const UiRect r{100, 60, 400, 200};
  RenderFrame f = uiOnly();
  f.ui.push_back(UiText{.rect = r, .text = "HHHH", .pixelSize = 40, .color = {1, 1, 1, 1},
                        .alignH = GetParam().h, .alignV = GetParam().v});
  const ImageData img = draw(f);
  const InkBox b = ink(img, 0, 0, img.width, img.height);
  ASSERT_GT(b.count, 100);
  const float line = renderer_->measureText("HHHH", {.pixelSize = 40}).y;
  // Never outside the rect.
  EXPECT_GE(b.minX, r.x);
  EXPECT_LE(b.maxX, r.x + r.width);
  EXPECT_GE(b.minY, r.y);
  EXPECT_LE(b.maxY, r.y + r.height);
  const float cx = (b.minX + b.maxX) / 2.0f, cy = (b.minY + b.maxY) / 2.0f;
  switch (GetParam().h) {
    case TextAlignH::Left: EXPECT_NEAR(b.minX, r.x, 5); break;
    case TextAlignH::Center: EXPECT_NEAR(cx, r.x + r.width / 2, 3); break;
    case TextAlignH::Right: EXPECT_NEAR(b.maxX, r.x + r.width, 5); break;
  }
  // Horizontally the ink can be judged in pixels. Vertically the limits are shares of the line
  // height, because a row of H leaves the line's room for descenders empty: bottom-aligned ink may
  // end up to 0.45 of a line above the rect's lower edge.
  switch (GetParam().v) {
    case TextAlignV::Top: EXPECT_LT(b.minY, r.y + line * 0.35f); break;
    case TextAlignV::Middle: EXPECT_NEAR(cy, r.y + r.height / 2, line * 0.2f); break;
    case TextAlignV::Bottom: EXPECT_GT(b.maxY, r.y + r.height - line * 0.45f); break;
  }
}

// Six of the nine pairings, with each side used twice. The name from the lambda becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceGlTextAlignTest,
    ::testing::Values(AlignCase{"left_top", TextAlignH::Left, TextAlignV::Top},
                      AlignCase{"center_middle", TextAlignH::Center, TextAlignV::Middle},
                      AlignCase{"right_bottom", TextAlignH::Right, TextAlignV::Bottom},
                      AlignCase{"center_top", TextAlignH::Center, TextAlignV::Top},
                      AlignCase{"right_middle", TextAlignH::Right, TextAlignV::Middle},
                      AlignCase{"left_bottom", TextAlignH::Left, TextAlignV::Bottom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceGlRendererTest, WrappedTextStaysInsideItsWidth) {
  const std::string text = "Collect every berry on the island before the tide comes back in";
  const UiRect r{40, 20, 200, 300};
  RenderFrame f = uiOnly();
  f.ui.push_back(UiText{.rect = r, .text = text, .pixelSize = 20, .wrap = true});
  ImageData img = draw(f);
  InkBox b = ink(img, 0, 0, img.width, img.height);
  EXPECT_LE(b.maxX, r.x + r.width);
  const glm::vec2 measured = renderer_->measureText(text, {.pixelSize = 20, .wrapWidth = r.width});
  EXPECT_GE(measured.y, 3 * 20.0f);  // three lines or more
  EXPECT_LE(b.maxY, r.y + measured.y);
  // Ink over more than 0.7 of the measured height shows that the lines are really spread out; the
  // limit on maxY alone would also hold for a single line. The height is measured at the same wrap
  // width, since the line breaks decide it.
  EXPECT_GT(b.maxY - b.minY, measured.y * 0.7f);

  // The same text unwrapped is one line running past the rect.
  f.ui[0] = UiText{.rect = r, .text = text, .pixelSize = 20, .wrap = false};
  img = draw(f);
  b = ink(img, 0, 0, img.width, img.height);
  EXPECT_GT(b.maxX, r.x + r.width);
  EXPECT_LT(b.maxY - b.minY, 25);
}

TEST_F(DeviceGlRendererTest, AnOutlineRingsTheGlyphsAndStaysUnderThem) {
  const UiRect r{100, 60, 400, 120};
  RenderFrame f = uiOnly();
  // Blue text has no red, so ink finds nothing unless an outline is drawn. That makes the count of
  // 0 the control for the red ring below.
  f.ui.push_back(UiText{.rect = r, .text = "HHHH", .pixelSize = 40, .color = {0, 0, 1, 1}});
  ImageData img = draw(f);
  EXPECT_EQ(ink(img, 0, 0, img.width, img.height).count, 0) << "no outline asked for, none drawn";

  f.ui[0] = UiText{.rect = r, .text = "HHHH", .pixelSize = 40, .color = {0, 0, 1, 1}, .outline = {1, 0, 0, 1}};
  img = draw(f);
  const InkBox ring = ink(img, 0, 0, img.width, img.height);
  ASSERT_GT(ring.count, 100);
  // The glyphs' own pixels keep the text's colour: the ring lies round them, not over them.
  InkBox glyphs;
  for (int y = ring.minY; y <= ring.maxY; ++y) {
    for (int x = ring.minX; x <= ring.maxX; ++x) {
      // Little red and much blue means the glyph's own paint. Had the outline been drawn over the
      // text, these pixels would turn red and the count below would fall.
      if (pixel(img, x, y).b > 128 && pixel(img, x, y).r < 64) {
        ++glyphs.count;
        glyphs.minX = std::min(glyphs.minX, x), glyphs.maxX = std::max(glyphs.maxX, x);
        glyphs.minY = std::min(glyphs.minY, y), glyphs.maxY = std::max(glyphs.maxY, y);
      }
    }
  }
  ASSERT_GT(glyphs.count, 100);
  // Round them on every side, a few pixels wide.
  for (int d : {glyphs.minX - ring.minX, ring.maxX - glyphs.maxX, glyphs.minY - ring.minY, ring.maxY - glyphs.maxY}) {
    EXPECT_GE(d, 1);
    EXPECT_LE(d, 4);
  }
}

TEST_F(DeviceGlRendererTest, MeasuresLikeTheHeadlessRenderer) {
  NullRenderer headless;
  for (const TextStyle& s : {TextStyle{.pixelSize = 14}, TextStyle{.pixelSize = 24, .bold = true},
                             TextStyle{.pixelSize = 18, .wrapWidth = 120}}) {
    const std::string text = "Daily reward: 250 coins, come back tomorrow";
    // Compared for exact equality: a layout worked out with NullRenderer, without any GL, must
    // come out the same on screen, for plain, bold and wrapped text alike.
    EXPECT_EQ(renderer_->measureText(text, s), headless.measureText(text, s));
  }
}

struct FillCase {
  const char* name;
  FillMethod method;
  float amount;
  bool invert;
  // Expected paint at the centres of the four quadrants: top-left, top-right,
  // bottom-left, bottom-right.
  bool tl, tr, bl, br;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class DeviceGlFillTest : public GlFixture, public ::testing::WithParamInterface<FillCase> {};

// The rect covers 100 to 200 both ways, so 125 and 175 are the middles of its quadrants. For the
// quarter, half and three-quarter fills the probes stay 25 pixels away from the edge between
// painted and bare, where smoothing could blur the answer.
TEST_P(DeviceGlFillTest, PaintsOnlyTheFilledPart) {
  const FillCase& c = GetParam();
  const UiRect r{100, 100, 100, 100};
  RenderFrame f = uiOnly();
  f.ui.push_back(UiImage{.rect = r, .color = {1, 1, 1, 1}, .fill = c.method,
                         .fillAmount = c.amount, .fillInvert = c.invert});
  const ImageData img = draw(f);
  auto painted = [&](int x, int y) { return pixel(img, x, y).r > 128; };
  EXPECT_EQ(painted(125, 125), c.tl);
  EXPECT_EQ(painted(175, 125), c.tr);
  EXPECT_EQ(painted(125, 175), c.bl);
  EXPECT_EQ(painted(175, 175), c.br);
  EXPECT_FALSE(painted(95, 150));  // never outside the rect
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceGlFillTest,
    ::testing::Values(
        FillCase{"none", FillMethod::None, 0.1f, false, true, true, true, true},
        FillCase{"horizontal_half", FillMethod::Horizontal, 0.5f, false, true, false, true, false},
        FillCase{"horizontal_inverted", FillMethod::Horizontal, 0.5f, true, false, true, false, true},
        FillCase{"vertical_from_bottom", FillMethod::Vertical, 0.5f, false, false, false, true, true},
        FillCase{"vertical_inverted", FillMethod::Vertical, 0.5f, true, true, true, false, false},
        FillCase{"radial_quarter_clockwise", FillMethod::Radial, 0.25f, false, false, true, false, false},
        FillCase{"radial_three_quarters", FillMethod::Radial, 0.75f, false, false, true, true, true},
        FillCase{"radial_quarter_anticlockwise", FillMethod::Radial, 0.25f, true, true, false, false, false},
        FillCase{"empty", FillMethod::Horizontal, 0.0f, false, false, false, false, false},
        FillCase{"full", FillMethod::Radial, 1.0f, false, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceGlRendererTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  // 8x8 texture: a 2-pixel red border around a green middle.
  ImageData tex{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool border = x < 2 || y < 2 || x >= 6 || y >= 6;
      std::uint8_t* p = &tex.rgba[(y * 8 + x) * 4];
      p[0] = border ? 255 : 0;
      p[1] = border ? 0 : 255;
      p[2] = 0;
    }
  }
  // Nearest sampling keeps the seam between red and green hard, so a probe two pixels beyond it
  // already reads pure colour.
  const TextureHandle t =
      renderer_->createTexture(tex, {TextureFilter::Nearest, TextureWrap::Clamp, false});
  RenderFrame f = uiOnly();
  UiImage img{.rect = {100, 100, 200, 100}, .texture = t, .sliceBorder = {2, 2, 2, 2},
              .sliceScale = 4.0f};
  // With x from 100 to 300, the border ends at 108 and starts again at 292, so 104 and 295 are red
  // while 110 and 289 are green. Stretched without slices, the 2 of 8 texels would make a border
  // 50 pixels wide and 110 would read red.
  f.ui.push_back(img);
  const ImageData out = draw(f);
  // The border is 2 texels x 4 = 8 pixels wide on every side, whatever the rect's size.
  EXPECT_TRUE(near(pixel(out, 104, 150), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(out, 295, 150), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(out, 200, 104), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(out, 200, 195), {255, 0, 0}));
  EXPECT_TRUE(near(pixel(out, 110, 150), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(out, 289, 150), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(out, 200, 150), {0, 255, 0}));
  renderer_->destroyTexture(t);
}

struct SamplingCase {
  const char* name;
  TextureSettings settings;
  UiRect uv;
  // Expected red at x = 110, 190, 290 in a 200 px wide image of a black|white texture.
  int at110, at190, at290;
};

void PrintTo(const SamplingCase& c, std::ostream* os) { *os << c.name; }

class DeviceGlSamplingTest : public GlFixture, public ::testing::WithParamInterface<SamplingCase> {};

// Each of the two texels covers 100 pixels, with centres at 150 and 250. Linear at 190 is 40 of
// the 100 pixels on the way from black to white, 0.4 x 255 = 102; 110 and 290 lie outside the
// centres and hold the end colours. With uv to 2 the texture takes the left half, so 190 and 290
// are both white.
TEST_P(DeviceGlSamplingTest, FilterAndWrapAreApplied) {
  const SamplingCase& c = GetParam();
  ImageData tex{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
  const TextureHandle t = renderer_->createTexture(tex, c.settings);
  RenderFrame f = uiOnly();
  f.ui.push_back(UiImage{.rect = {100, 100, 200, 50}, .texture = t, .uv = c.uv});
  const ImageData img = draw(f);
  EXPECT_NEAR(pixel(img, 110, 125).r, c.at110, 12);
  EXPECT_NEAR(pixel(img, 190, 125).r, c.at190, 12);
  EXPECT_NEAR(pixel(img, 290, 125).r, c.at290, 12);
  renderer_->destroyTexture(t);
}

constexpr TextureSettings kNearestClamp{TextureFilter::Nearest, TextureWrap::Clamp, false};
constexpr TextureSettings kLinearClamp{TextureFilter::Linear, TextureWrap::Clamp, false};
constexpr TextureSettings kNearestRepeat{TextureFilter::Nearest, TextureWrap::Repeat, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceGlSamplingTest,
    ::testing::Values(
        // Nearest: a hard edge in the middle.
        SamplingCase{"nearest", kNearestClamp, {0, 0, 1, 1}, 0, 0, 255},
        // Linear: a ramp between the texel centres at 150 and 250.
        SamplingCase{"linear", kLinearClamp, {0, 0, 1, 1}, 0, 102, 255},
        // uv 0..2: clamping holds the last texel (repeating: the next test).
        SamplingCase{"clamp_beyond_one", kNearestClamp, {0, 0, 2, 1}, 0, 255, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceGlRendererTest, RepeatTilesTheTexture) {
  ImageData tex{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
  const TextureHandle t = renderer_->createTexture(tex, kNearestRepeat);
  RenderFrame f = uiOnly();
  f.ui.push_back(UiImage{.rect = {100, 100, 200, 50}, .texture = t, .uv = {0, 0, 2, 1}});
  const ImageData img = draw(f);
  // Four bands of 50 px: black, white, black, white (clamped, the last two are white).
  EXPECT_LT(pixel(img, 125, 125).r, 10);
  EXPECT_GT(pixel(img, 175, 125).r, 245);
  EXPECT_LT(pixel(img, 225, 125).r, 10);
  EXPECT_GT(pixel(img, 275, 125).r, 245);
  renderer_->destroyTexture(t);
}

TEST_F(DeviceGlRendererTest, ClipLimitsTheFollowingCommands) {
  RenderFrame f = uiOnly();
  // A clip holds for the commands after it until the next clip. The first image spans x 100 to 200
  // and is cut at 150, so 140 is painted and 160 bare; the empty clip lifts the limit, without
  // which the second image at 300 would be gone.
  f.ui.push_back(UiClip{UiRect{0, 0, 150, 400}});
  f.ui.push_back(UiImage{.rect = {100, 100, 100, 100}, .color = {1, 1, 1, 1}});
  f.ui.push_back(UiClip{});
  f.ui.push_back(UiImage{.rect = {300, 100, 50, 50}, .color = {1, 1, 1, 1}});
  const ImageData img = draw(f);
  EXPECT_GT(pixel(img, 140, 150).r, 128);
  EXPECT_LT(pixel(img, 160, 150).r, 10);
  EXPECT_GT(pixel(img, 320, 120).r, 128);
}

// A camera at the origin looking down -Z at quads straight ahead.
RenderFrame lookingDownZ() {
  // Base frame for the mesh tests. With the sky off, no ambient and a full white sun square onto
  // the faces, a quad shows its plain tint and the rest stays black, so tests can expect exact
  // colours and change just the setting they look at.
  RenderFrame f;
  f.clearColor = {0, 0, 0, 1};
  CameraView cam;
  cam.view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  f.camera = cam;
  f.sky.enabled = false;
  f.sun = {{0, 0, -1}, {1, 1, 1}, 1.0f};  // straight onto the quads' faces
  f.ambient = {0, 0, 0};
  return f;
}

// Corners run anticlockwise seen from +Z, which makes that the front side, and v is 0 at the top.
// Indices 0 to 2 are the lower right triangle and 3 to 5 the upper left one; the instancing check
// draws the second by itself with firstIndex 3.
MeshData quadFacingZ(float half) {
  MeshData m;
  m.name = "quad";
  const glm::vec3 n{0, 0, 1};
  m.vertices = {{{-half, -half, 0}, n, {1, 1, 1, 1}, {0, 1}},
                {{half, -half, 0}, n, {1, 1, 1, 1}, {1, 1}},
                {{half, half, 0}, n, {1, 1, 1, 1}, {1, 0}},
                {{-half, half, 0}, n, {1, 1, 1, 1}, {0, 0}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

TEST_F(DeviceGlRendererTest, TransparentDrawsBlendFarToNearWhateverTheSubmissionOrder) {
  const MeshHandle quad = renderer_->createMesh(quadFacingZ(1.0f));
  RenderFrame f = lookingDownZ();
  const glm::mat4 nearW = glm::translate(glm::mat4(1.0f), {0, 0, -3});
  const glm::mat4 farW = glm::translate(glm::mat4(1.0f), {0, 0, -6});
  // The near quad is handed in first, so keeping that order would fail. Drawn back to front, red
  // leaves 0.5 x 255 = 128 on black, then blue halves that to 64 and adds its own 128.
  f.transparent.push_back({.mesh = quad, .world = nearW, .tint = {0, 0, 1, 1}, .alpha = 0.5f});
  f.transparent.push_back({.mesh = quad, .world = farW, .tint = {1, 0, 0, 1}, .alpha = 0.5f});
  const glm::ivec4 c = pixel(draw(f), kWidth / 2, kHeight / 2);
  // Blue over (red over black): red 64, blue 128. The wrong order would swap them.
  EXPECT_NEAR(c.r, 64, 3);
  EXPECT_NEAR(c.b, 128, 3);
  renderer_->destroyMesh(quad);
}

TEST_F(DeviceGlRendererTest, OpaqueDepthAndLinearFog) {
  const MeshHandle quad = renderer_->createMesh(quadFacingZ(1.0f));
  RenderFrame f = lookingDownZ();
  f.fog = {FogMode::Linear, {0.0f, 1.0f, 0.0f}, 10.0f, 20.0f, 0.0f};
  // Near quad drawn last but must win by depth; it sits before the fog starts.
  f.opaque.push_back({.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {0, 0, -8}),
                      .tint = {1, 0, 0, 1}});
  f.opaque.push_back({.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {0, 0, -5}),
                      .tint = {1, 1, 1, 1}});
  glm::ivec4 c = pixel(draw(f), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(near(c, {255, 255, 255}, 3)) << c.r << " " << c.g << " " << c.b;

  // Past the fog's end only the fog colour is left.
  f.opaque.clear();
  f.opaque.push_back({.mesh = quad, .world = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, -30}),
                                                        glm::vec3(10)),
                      .tint = {1, 0, 0, 1}});
  c = pixel(draw(f), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(near(c, {0, 255, 0}, 2)) << c.r << " " << c.g << " " << c.b;

  // Halfway through the fog: an even mix. Fog is worked out at the corners of
  // a face, so the face is small against its distance, as the game's are.
  f.opaque[0].world = glm::translate(glm::mat4(1.0f), {0, 0, -15});
  // Linear fog leaves (20 - 15) / (20 - 10) = 0.5 of the face's red, and the fog's green fills the
  // other half, 128 each.
  c = pixel(draw(f), kWidth / 2, kHeight / 2);
  EXPECT_NEAR(c.r, 128, 4);
  EXPECT_NEAR(c.g, 128, 4);
  renderer_->destroyMesh(quad);
}

// A white quad filling the view at `cover`, a red one behind it: every 4 x 4
// block of pixels shows white for that share and red through the rest, and a
// draw of part of a mesh shows only that part.
void checkCoverAndParts(GlRenderer& renderer) {
  // Shared by the desktop and the ES suite. At distances 3 and 6 a quad of 20 by 20 reaches past
  // the view's edges, so no clear colour can mix into the count of white and red.
  const MeshHandle quad = renderer.createMesh(quadFacingZ(10.0f));
  MeshData halves;  // left half then right half of the view
  halves.name = "halves";
  const glm::vec3 n{0, 0, 1};
  for (float x0 : {-10.0f, 0.0f}) {
    // Taken before the corners go in, so that this half's indices count from its own first corner.
    // The first pass uses base 0 and the second base 4: indices 0 to 5 draw the left half, 6 to 11
    // the right.
    const auto base = std::uint32_t(halves.vertices.size());
    halves.vertices.insert(halves.vertices.end(), {{{x0, -10, 0}, n, {1, 1, 1, 1}, {0, 0}},
                                                   {{x0 + 10, -10, 0}, n, {1, 1, 1, 1}, {0, 0}},
                                                   {{x0 + 10, 10, 0}, n, {1, 1, 1, 1}, {0, 0}},
                                                   {{x0, 10, 0}, n, {1, 1, 1, 1}, {0, 0}}});
    halves.indices.insert(halves.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  const MeshHandle split = renderer.createMesh(halves);
  const glm::mat4 nearW = glm::translate(glm::mat4(1.0f), {0, 0, -3});
  const glm::mat4 farW = glm::translate(glm::mat4(1.0f), {0, 0, -6});
  for (const float cover : {1.0f, 0.5f, 0.25f, 1.0f / 16.0f}) {
    SCOPED_TRACE(cover);
    RenderFrame f = lookingDownZ();
    f.opaque.push_back({.mesh = quad, .world = farW, .tint = {1, 0, 0, 1}});
    f.opaque.push_back({.mesh = quad, .world = nearW, .tint = {1, 1, 1, 1}, .cover = cover});
    renderer.render(f);
    const ImageData img = renderer.readPixels();
    // Blocks at any offset: the pattern repeats every 4 pixels both ways.
    for (const glm::ivec2 at : {glm::ivec2(100, 100), glm::ivec2(481, 270), glm::ivec2(702, 433)}) {
      int white = 0, red = 0;
      for (int y = at.y; y < at.y + 4; ++y) {
        for (int x = at.x; x < at.x + 4; ++x) {
          const glm::ivec4 c = pixel(img, x, y);
          white += near(c, {255, 255, 255}, 3);
          red += near(c, {255, 0, 0}, 3);
        }
      }
      EXPECT_EQ(white, int(std::lround(cover * 16.0f))) << at.x << "," << at.y;
      // White and red together must fill the block: a pixel is drawn or left out, not blended, or
      // a pink one would be missing from the sum.
      EXPECT_EQ(white + red, 16) << at.x << "," << at.y;
    }
  }
  RenderFrame f = lookingDownZ();
  f.opaque.push_back({.mesh = split, .world = nearW, .tint = {1, 1, 1, 1}, .firstIndex = 6, .indexCount = 6});
  renderer.render(f);
  const ImageData img = renderer.readPixels();
  EXPECT_TRUE(near(pixel(img, kWidth / 4, kHeight / 2), {0, 0, 0}));
  EXPECT_TRUE(near(pixel(img, kWidth * 3 / 4, kHeight / 2), {255, 255, 255}));
  EXPECT_EQ(renderer.stats().triangles, 2u);
  renderer.destroyMesh(quad);
  renderer.destroyMesh(split);
}

TEST_F(DeviceGlRendererTest, CoverDrawsItsShareOfEveryBlockAndAPartOnlyItsIndices) {
  checkCoverAndParts(*renderer_);
}

// A crowd of one mesh (turned, stretched, tinted two ways, some of it off
// screen, one draw of part of it, one two-sided and turned away) with a
// lone other mesh among it, in fog: drawn instanced it must give the very
// pixels of the draws one by one, in fewer draws, with every triangle.
void checkInstancedMatchesOneByOne(GlRenderer& batched, DesktopWindow& window) {
  // The one-by-one renderer gets its size and GL flavour from settings instead of a window, and
  // instancing is off; the rest stays at its defaults. It is used up and destroyed before the
  // batched one draws.
  GlRendererSettings s;
  s.outputSize = [] { return glm::ivec2(kWidth, kHeight); };
  s.openGlEs = window.isOpenGlEs();
  s.instancing = false;
  auto single = GlRenderer::create(s);
  ASSERT_NE(single, nullptr);
  // Builds the scene anew for each renderer, because a mesh handle belongs to the renderer that
  // made it. The handles come back through made so that the caller can destroy them with the same
  // renderer.
  auto frameFor = [](GlRenderer& r, std::vector<MeshHandle>& made) {
    const MeshHandle quad = r.createMesh(quadFacingZ(0.5f));
    const MeshHandle lone = r.createMesh(quadFacingZ(2.0f));
    made = {quad, lone};
    RenderFrame f = lookingDownZ();
    f.ambient = {0.2f, 0.2f, 0.25f};
    f.sun = {{-0.3f, -0.5f, -1.0f}, {1, 0.9f, 0.8f}, 1.0f};
    f.fog = {FogMode::Linear, {0.3f, 0.4f, 0.5f}, 8.0f, 30.0f, 0.0f};
    for (int i = 0; i < 40; ++i) {
      // Eight columns by five rows, with depth cycling through five steps, so neighbours differ in
      // depth and fog. For i = 13: x = 5 - 3.5 = 1.5, y = 1 - 2 = -1, z = -6 - 3 x 3 = -15.
      const glm::vec3 at{float(i % 8) - 3.5f, float(i / 8) - 2.0f, -6.0f - float(i % 5) * 3.0f};
      glm::mat4 w = glm::translate(glm::mat4(1.0f), at);
      w = glm::rotate(w, 0.3f * float(i), glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
      w = glm::scale(w, {1.0f + 0.1f * float(i % 3), 0.6f + 0.2f * float(i % 4), 1.0f});
      f.opaque.push_back({.mesh = quad, .world = w, .tint = i % 2 ? glm::vec4(1, 0.5f, 0.2f, 1) : glm::vec4(0.3f, 1, 0.6f, 1)});
    }
    f.opaque.push_back({.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {60, 0, -5})});  // off screen
    f.opaque.push_back({.mesh = lone, .world = glm::translate(glm::mat4(1.0f), {1, 0.5f, -12})});
    f.opaque.push_back({.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {-2, 2.5f, -4}), .firstIndex = 3,
                        .indexCount = 3});
    f.opaque.push_back({.mesh = quad,
                        .world = glm::rotate(glm::translate(glm::mat4(1.0f), {2, 2.5f, -4}), 3.0f, glm::vec3(0, 1, 0)),
                        .twoSided = true});
    // Shadows under some of them, and a see-through pane of another look among them in depth: the
    // shadows on either side of it go as two runs, the blend order kept.
    for (int i = 0; i < 40; i += 7) {
      // Six shadows, for i = 0, 7, 14, 21, 28 and 35. At their quads' depths of 6, 12, 18, 9, 15
      // and 6, three lie behind the pane at 10.5 and three before it.
      f.transparent.push_back({.mesh = quad, .world = f.opaque[std::size_t(i)].world * glm::translate(glm::mat4(1.0f), {0.2f, 0.1f, 0.05f}),
                               .tint = {0, 0, 0, 1}, .alpha = 0.5f});
    }
    f.transparent.push_back({.mesh = lone, .world = glm::translate(glm::mat4(1.0f), {-0.5f, 0.0f, -10.5f}),
                             .tint = {1, 0.2f, 0.1f, 1}, .alpha = 0.6f});
    return f;
  };
  std::vector<MeshHandle> madeSingle, madeBatched;
  const RenderFrame oneByOne = frameFor(*single, madeSingle);
  single->render(oneByOne);
  const ImageData expected = single->readPixels();
  const RenderStats singleStats = single->stats();
  for (MeshHandle h : madeSingle) single->destroyMesh(h);
  single.reset();

  const RenderFrame crowd = frameFor(batched, madeBatched);
  batched.render(crowd);
  const ImageData got = batched.readPixels();
  ASSERT_EQ(got.width, expected.width);
  ASSERT_EQ(got.height, expected.height);
  std::size_t differ = 0, lit = 0;
  for (std::size_t i = 0; i < got.rgba.size(); i += 4) {
    differ += got.rgba[i] != expected.rgba[i] || got.rgba[i + 1] != expected.rgba[i + 1] ||
              got.rgba[i + 2] != expected.rgba[i + 2];
    lit += got.rgba[i] != 0 || got.rgba[i + 1] != 0 || got.rgba[i + 2] != 0;
  }
  EXPECT_GT(lit, got.rgba.size() / 4 / 20);  // the crowd is there at all
  EXPECT_EQ(differ, 0u);
  // 44 opaque draws (40 quads, the one off screen, the lone mesh, the part and the two-sided one)
  // and 7 transparent ones make 51; less the culled one, 50 remain.
  EXPECT_EQ(singleStats.drawCalls, 50u);
  EXPECT_EQ(batched.stats().meshDraws, 50u);
  // Two tints, the lone mesh, the part, the two-sided one; the shadows behind the pane, the pane, those before it.
  EXPECT_EQ(batched.stats().drawCalls, 8u);
  EXPECT_EQ(batched.stats().triangles, singleStats.triangles);
  EXPECT_EQ(batched.stats().culledDraws, 1u);
  for (MeshHandle h : madeBatched) batched.destroyMesh(h);
}

TEST_F(DeviceGlRendererTest, InstancedCrowdDrawsTheSamePixelsAsOneByOneInFewerDraws) {
  checkInstancedMatchesOneByOne(*renderer_, *window_);
  // Another renderer was created and destroyed during the check, so the window's context is made
  // current again for the tests that come after.
  window_->makeCurrent();
}

TEST_F(DeviceGlRendererTest, CullsOnlyWhatIsWhollyOutsideTheView) {
  const MeshHandle quad = renderer_->createMesh(quadFacingZ(1.0f));
  RenderFrame f = lookingDownZ();
  auto at = [](glm::vec3 p, float scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(scale));
  };
  f.opaque.push_back({.mesh = quad, .world = at({0, 0, 5}, 1)});     // behind the camera
  f.opaque.push_back({.mesh = quad, .world = at({40, 0, -5}, 1)});   // far off to the right
  f.opaque.push_back({.mesh = quad, .world = at({0, 0, -600}, 1)});  // beyond the far plane
  // Centre off screen, but scaled up so its left edge reaches into the view.
  f.opaque.push_back({.mesh = quad, .world = at({12, 0, -5}, 10), .tint = {1, 0, 0, 1}});
  // At distance 5 with a 60 degree view, half the picture is 5 x tan(30) x 16/9 = 5.1 wide. The
  // scaled quad spans x 2 to 22, so a strip of it shows at the right even though its middle at 12
  // is far outside; culling by the centre alone would lose it.
  const ImageData img = draw(f);
  EXPECT_EQ(renderer_->stats().culledDraws, 3u);
  EXPECT_EQ(renderer_->stats().meshDraws, 1u);
  EXPECT_GT(pixel(img, kWidth - 5, kHeight / 2).r, 200);
  renderer_->destroyMesh(quad);
}

TEST_F(DeviceGlRendererTest, SunLightsFacesTurnedTowardsIt) {
  const MeshHandle quad = renderer_->createMesh(quadFacingZ(1.0f));
  RenderFrame f = lookingDownZ();
  f.ambient = {0.2f, 0.2f, 0.2f};
  f.opaque.push_back({.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {0, 0, -3})});
  const glm::ivec4 lit = pixel(draw(f), kWidth / 2, kHeight / 2);
  f.sun.direction = {0, 0, 1};  // from behind the quad
  const glm::ivec4 unlit = pixel(draw(f), kWidth / 2, kHeight / 2);
  // Sun at 1.0 plus ambient runs past white and clips at 255. With the light on the back, 0.2 x
  // 0.8 x 255, about 41, is left.
  EXPECT_GT(lit.r, 250);
  // Ambient only (with the slight sky-over-ground weighting of a side-facing normal).
  EXPECT_NEAR(unlit.r, 0.2 * 0.8 * 255, 3);
  renderer_->destroyMesh(quad);
}

// Most of the world is drawn by a leaner variant for one-sided faces: its light,
// wet glint, glow and fog must come out as the two-sided one's front.
TEST_F(DeviceGlRendererTest, OneSidedFacesLookAsTheFrontOfTwoSidedOnes) {
  MeshData tilted = quadFacingZ(0.8f);
  for (Vertex& v : tilted.vertices) v.normal = glm::normalize(glm::vec3(0.2f, 0.6f, 1.0f));
  tilted.emissive = {0.3f, 0.1f, 0.05f};
  const MeshHandle quad = renderer_->createMesh(tilted);
  struct Case {
    const char* what;
    float distance, wet, night;
  } cases[] = {{"dry and near", 3.0f, 0.0f, 0.0f}, {"wet", 3.0f, 1.0f, 0.0f}, {"glowing at night", 3.0f, 0.0f, 1.0f},
               {"in the fog", 14.0f, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderFrame f = lookingDownZ();
    f.ambient = {0.25f, 0.2f, 0.3f};
    f.sun = {{-0.3f, -0.5f, -1.0f}, {1.0f, 0.9f, 0.7f}, 0.8f};
    // The cases at distance 3 lie before this fog; the one at 14 is halfway in, (20 - 14) / (20 -
    // 8) = 0.5, so the fog counts there.
    f.fog = {FogMode::Linear, {0.2f, 0.6f, 0.4f}, 8.0f, 20.0f, 0.0f};
    f.weather.wetness = c.wet;
    f.night = c.night;
    glm::ivec4 seen[2];
    for (const bool twoSided : {false, true}) {
      f.opaque = {{.mesh = quad, .world = glm::translate(glm::mat4(1.0f), {0.2f, 0, -c.distance}),
                   .tint = {0.9f, 0.6f, 0.4f, 1}, .twoSided = twoSided}};
      seen[twoSided] = pixel(draw(f), kWidth / 2, kHeight / 2);
    }
    const glm::ivec4 one = seen[0], two = seen[1];
    // Guards against two black pixels passing as equal.
    EXPECT_GT(one.r + one.g + one.b, 60);
    EXPECT_TRUE(near(one, glm::ivec3(two), 2)) << one.r << " " << one.g << " " << one.b << " against " << two.r << " "
                                               << two.g << " " << two.b;
  }
  renderer_->destroyMesh(quad);
}

TEST_F(DeviceGlRendererTest, SkyGradientRunsFromHorizonToTop) {
  RenderFrame f;
  CameraView cam;
  // Looking up by about 31 degrees with a 90 degree view shows from 14 below the horizon to 76
  // above it, so the top row is near the zenith colour and the bottom one is plain horizon. Both
  // colours have full blue, which leaves red to tell them apart.
  cam.view = glm::lookAt(glm::vec3(0), glm::vec3(0, 0.6f, -1), glm::vec3(0, 1, 0));
  cam.verticalFovDegrees = 90;
  f.camera = cam;
  f.sky = {true, {0, 0, 1}, {1, 1, 1}, 1.0f};
  const ImageData img = draw(f);
  const glm::ivec4 top = pixel(img, kWidth / 2, 2);
  const glm::ivec4 low = pixel(img, kWidth / 2, kHeight - 3);
  EXPECT_LT(top.r, low.r);  // bluer up high
  EXPECT_EQ(top.b, 255);
  EXPECT_GT(low.r, 200);
}

TEST_F(DeviceGlRendererTest, ParticlesFaceTheCamera) {
  RenderFrame f = lookingDownZ();
  ParticleBatch b;
  b.blend = ParticleBlend::Additive;
  b.particles.push_back({{0, 0, -5}, 1.0f, {1, 0.5f, 0, 1}, 0});
  f.particles.push_back(b);
  const ImageData img = draw(f);
  const glm::ivec4 centre = pixel(img, kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 240);
  EXPECT_NEAR(centre.g, 128, 4);
  // A soft disc: the quad's corner stays dark.
  const float halfPx = 0.5f / (5 * std::tan(glm::radians(30.0f))) * kHeight / 2;
  // A particle of size 1 at distance 5 reaches 0.5 / (5 x tan 30) x 270, about 46 pixels, from the
  // centre. The probe goes 42 along both axes, which is inside the square but 59 from the middle,
  // outside the disc.
  EXPECT_LT(pixel(img, kWidth / 2 + static_cast<int>(halfPx * 0.9f),
                  kHeight / 2 + static_cast<int>(halfPx * 0.9f)).r, 10);
  EXPECT_EQ(renderer_->stats().particles, 1u);
}

TEST_F(DeviceGlRendererTest, StaleHandlesAreSkipped) {
  test::LogCapture logs;
  const MeshHandle quad = renderer_->createMesh(quadFacingZ(1.0f));
  const TextureHandle tex = renderer_->createTexture({1, 1, {255, 0, 0, 255}});
  renderer_->destroyMesh(quad);
  renderer_->destroyTexture(tex);
  RenderFrame f = lookingDownZ();
  f.opaque.push_back({.mesh = quad, .texture = tex});
  f.ui.push_back(UiImage{.rect = {0, 0, 10, 10}, .texture = tex});
  (void)draw(f);
  EXPECT_EQ(renderer_->stats().skippedDraws, 1u);
  EXPECT_EQ(renderer_->stats().meshDraws, 0u);
}

TEST_F(DeviceGlRendererTest, ReducedRenderScaleFillsTheScreenAndKeepsTheUiSharp) {
  test::LogCapture logs;
  demo::DemoScene scene(*renderer_);
  RenderFrame f;
  scene.fill(f, 0.0f, renderer_->outputSize());
  const ImageData full = draw(f);
  renderer_->setRenderScale(0.5f);
  const ImageData half = draw(f);
  renderer_->setRenderScale(0.75f);
  const ImageData threeQuarters = draw(f);
  // Back down: nothing of the larger frame may show through.
  renderer_->setRenderScale(0.5f);
  const ImageData halfAgain = draw(f);
  // Set back before the first assertion that could leave the test, since the next test gets the
  // same renderer.
  renderer_->setRenderScale(1.0f);
  EXPECT_EQ(halfAgain.rgba, half.rgba);
  // The scaled-up scene covers everything: no clear colour anywhere.
  const glm::ivec3 clear = bytes(f.clearColor);
  for (const ImageData* scaled : {&half, &threeQuarters}) {
    ASSERT_EQ(scaled->width, kWidth);
    ASSERT_EQ(scaled->height, kHeight);
    int cleared = 0;
    // Every third pixel both ways is a sample of 320 x 180 = 57600, so fewer than 50 means under a
    // tenth of a percent.
    for (int y = 0; y < scaled->height; y += 3) {
      for (int x = 0; x < scaled->width; x += 3) cleared += near(pixel(*scaled, x, y), clear, 1);
    }
    EXPECT_LT(cleared, 50);
  }
  // UI pixels are identical to the full-size frame; the scene differs.
  const UiRect t = demo::DemoScene::kTitle;
  int uiDiff = 0;
  for (int y = static_cast<int>(t.y); y < static_cast<int>(t.y + t.height); ++y) {
    for (int x = static_cast<int>(t.x); x < static_cast<int>(t.x + t.width); ++x) {
      uiDiff += pixel(full, x, y) != pixel(half, x, y);
    }
  }
  EXPECT_EQ(uiDiff, 0);
  EXPECT_NE(full.rgba, half.rgba);
}

// A page lets the scene go softer than a desktop does, and no further.
TEST_F(DeviceGlRendererTest, AdaptiveScaleDropsToItsLowestAndNoFurther) {
  for (const float lowest : {0.5f, 0.35f}) {
    GlRendererSettings s;
    s.outputSize = [] { return glm::ivec2(kWidth, kHeight); };
    s.adaptiveScale = true;
    // Two different floors show that the setting stops the drop and not a fixed limit.
    s.lowestAdaptiveScale = lowest;
    auto slow = GlRenderer::create(s);
    ASSERT_NE(slow, nullptr);
    for (int i = 0; i < 600; ++i) slow->framePresented(0.1);  // a minute of frames six times over budget
    EXPECT_NEAR(slow->renderScale(), lowest, 1e-4f) << "lowest " << lowest;
  }
  window_->makeCurrent();
}

TEST_F(DeviceGlRendererTest, ScreenshotWritesAReadablePng) {
  demo::DemoScene scene(*renderer_);
  RenderFrame f;
  scene.fill(f, 1.0f, renderer_->outputSize());
  renderer_->render(f);
  const ImageData pixels = renderer_->readPixels();
  const test::TempDir dir("bt-device");
  const std::string path = (dir / "screenshot.png").string();
  ASSERT_TRUE(renderer_->screenshot(path));
  const auto loaded = loadImageFile(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->width, kWidth);
  EXPECT_EQ(loaded->height, kHeight);
  EXPECT_EQ(loaded->rgba, pixels.rgba);
  // Top row of the image is the top of the screen: the banner sits at the top right.
  EXPECT_TRUE(near(pixel(*loaded, kWidth - 30, 25), {242, 242, 242}));
}

TEST_F(DeviceGlRendererTest, FollowsWindowResize) {
  window_->setSize(400, 300);
  RenderFrame f = uiOnly();
  const glm::ivec2 size = renderer_->outputSize();
  EXPECT_EQ(size, glm::ivec2(400, 300));
  // A square in the bottom-right corner of the new size.
  f.ui.push_back(UiImage{.rect = {static_cast<float>(size.x - 20), static_cast<float>(size.y - 20), 20, 20},
                         .color = {1, 1, 1, 1}});
  const ImageData img = draw(f);
  EXPECT_EQ(img.width, 400);
  EXPECT_EQ(img.height, 300);
  EXPECT_GT(pixel(img, 395, 295).r, 200);
  EXPECT_LT(pixel(img, 375, 275).r, 10);
  EXPECT_TRUE(window_->pollEvents().windowSize == glm::ivec2(400, 300));
  // The window is shared, and other tests count on kWidth x kHeight.
  window_->setSize(kWidth, kHeight);
}

TEST_F(DeviceGlRendererTest, LoadsTexturesFromPngFiles) {
  test::LogCapture logs;
  // The last pixel is white at alpha 128. Equality after the round trip shows that alpha is kept
  // and the colour isn't multiplied by it, which would turn 255 into 128.
  ImageData img{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
  const test::TempDir dir("bt-device");
  const std::string path = (dir / "tex.png").string();
  ASSERT_TRUE(writePngFile(path, img));
  const auto back = loadImageFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->rgba, img.rgba);
  const TextureHandle t = renderer_->createTexture(*back);
  EXPECT_EQ(renderer_->textureSize(t), glm::ivec2(2, 2));
  renderer_->destroyTexture(t);

  logs.expectError("can't read");
  EXPECT_FALSE(loadImageFile("/nonexistent/no-such.png").has_value());
}

class DeviceGlEsTest : public GlFixture {
 protected:
  // Hides the base's function of the same name. GoogleTest calls the one belonging to the fixture
  // class, so this suite asks for an ES window, while tear-down and the skip in SetUp are
  // inherited.
  static void SetUpTestSuite() { openWindow(true); }
};

TEST_F(DeviceGlEsTest, SameShadersRunOnOpenGlEs) {
  // Asking for ES doesn't promise it: the test skips when the window came up with another kind of
  // context.
  if (!window_->isOpenGlEs()) GTEST_SKIP() << "no OpenGL ES context here";
  demo::DemoScene scene(*renderer_);
  RenderFrame f;
  scene.fill(f, 0.0f, renderer_->outputSize());
  const ImageData img = draw(f);
  const UiRect p = demo::DemoScene::kPanel;
  EXPECT_TRUE(near(pixel(img, static_cast<int>(p.x + 3), static_cast<int>(p.y + 3)),
                   bytes(demo::DemoScene::kPanelColor)));
  EXPECT_GT(ink(img, 0, 0, img.width, img.height).count, 1000);
}

TEST_F(DeviceGlEsTest, CoverAndPartsToo) {
  if (!window_->isOpenGlEs()) GTEST_SKIP() << "no OpenGL ES context here";
  checkCoverAndParts(*renderer_);
}

TEST_F(DeviceGlEsTest, InstancedCrowdToo) {
  if (!window_->isOpenGlEs()) GTEST_SKIP() << "no OpenGL ES context here";
  checkInstancedMatchesOneByOne(*renderer_, *window_);
  window_->makeCurrent();
}

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// The demo island lit as the jungle's clock lights it at `hour`.
RenderFrame islandAt(demo::DemoScene& scene, float hour, Weather weather, glm::ivec2 size) {
  // The scene is filled at time 0 for each hour, so differences between two pictures come from
  // light and weather. The UI is dropped because its unchanging colours would water down the
  // brightness comparisons.
  RenderFrame f;
  scene.fill(f, 0.0f, size);
  f.ui.clear();
  const DayLight d = dayLight(hour, weather);
  f.sun = {d.lightDirection, d.lightColor, d.lightIntensity};
  f.ambient = d.ambient;
  f.fog.color = d.fogColor;
  f.sky = {true, d.skyTop, d.skyHorizon, 0.6f, d.toSun, d.toMoon, d.sunDiscColor, d.stars};
  f.weather = {d.rain, d.wetness, 3.0f, std::nullopt};
  return f;
}

double meanBrightness(const ImageData& img) {
  double sum = 0.0;
  // The mean of red, green and blue from 0 to 255, without alpha. The image must not be empty, as
  // the pixel count is the divisor.
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) sum += img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2];
  return sum / (3.0 * double(img.width) * double(img.height));
}

TEST_F(DeviceGlRendererTest, TheClocksHoursLightTheSceneFromDarkNightToBrightNoon) {
  demo::DemoScene scene(*renderer_);
  auto at = [&](float hour) { return meanBrightness(draw(islandAt(scene, hour, Weather::Clear, renderer_->outputSize()))); };
  const double night = at(0.5f), dawn = at(6.8f), dusk = at(17.8f), noon = at(12.0f);
  EXPECT_LT(night, dusk);
  EXPECT_LT(dusk, noon);
  EXPECT_LT(night, dawn);
  EXPECT_LT(dawn, noon);
  // Moonlit, not black: the night is still there to play in.
  EXPECT_GT(night, 0.2 * noon);
}

TEST_F(DeviceGlRendererTest, TheSunAndTheMoonShowWhereTheyStandAndStarsOnlyAtNight) {
  struct Case {
    const char* what;
    float hour;
    bool atMoon;
  } cases[] = {{"the sun at noon", 12.0f, false}, {"the sun low in the morning", 8.0f, false},
               {"the moon at midnight", 0.0f, true}, {"the moon before dawn", 3.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DayLight d = dayLight(c.hour, Weather::Clear);
    const glm::vec3 to = c.atMoon ? d.toMoon : d.toSun;
    // A sun or moon at the horizon or below it couldn't be judged, so the case's hour is checked
    // before the picture is.
    ASSERT_GT(to.y, 0.05f);
    RenderFrame f;
    CameraView cam;
    // lookAt builds its axes from a cross product with up, which vanishes when the view runs along
    // it; near the zenith Z stands in as up.
    cam.view = glm::lookAt(glm::vec3(0), to, std::abs(to.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    f.camera = cam;
    f.sky = {true, d.skyTop, d.skyHorizon, 0.6f, d.toSun, d.toMoon, d.sunDiscColor, d.stars};
    const ImageData img = draw(f);
    const glm::ivec4 centre = pixel(img, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r + centre.g + centre.b, 3 * 200) << "the disc at the middle of the view";
    const glm::ivec4 away = pixel(img, kWidth / 2, kHeight - 40);
    EXPECT_LT(away.r + away.g + away.b, centre.r + centre.g + centre.b - 60) << "the sky round it";
  }
  // Stars: specks brighter than the sky beside them, at night only (looking up
  // away from the sun and the moon).
  auto specks = [&](float hour) {
    const DayLight d = dayLight(hour, Weather::Clear);
    RenderFrame f;
    CameraView cam;
    cam.view = glm::lookAt(glm::vec3(0), glm::vec3(0.3f, 1.0f, -0.6f), glm::vec3(0, 1, 0));
    f.camera = cam;
    f.sky = {true, d.skyTop, d.skyHorizon, 0.6f, d.toSun, d.toMoon, d.sunDiscColor, d.stars};
    const ImageData img = draw(f);
    int n = 0;
    for (int y = 0; y < img.height; ++y) {
      // A speck is a jump of more than 40 in red within three pixels; the sky's gradient changes
      // far more slowly. Starting at x = 3 keeps the neighbour in the same row. The result counts
      // pixels, not stars, so a star a few pixels wide adds more than one.
      for (int x = 3; x < img.width; ++x) n += pixel(img, x, y).r > pixel(img, x - 3, y).r + 40;
    }
    return n;
  };
  EXPECT_GT(specks(0.0f), 20);
  EXPECT_EQ(specks(12.0f), 0);
}

TEST_F(DeviceGlRendererTest, RainDrawsStreaksInOneDrawAndWetsTheGround) {
  demo::DemoScene scene(*renderer_);
  RenderFrame dry = islandAt(scene, 12.0f, Weather::Clear, renderer_->outputSize());
  const ImageData dryImg = draw(dry);
  const std::uint32_t dryCalls = renderer_->stats().drawCalls;

  // Rain without wetness here, and wetness without rain at the end, so that each effect is judged
  // by itself.
  RenderFrame streaks = dry;
  streaks.weather.rain = 1.0f;
  const ImageData rainImg = draw(streaks);
  EXPECT_EQ(renderer_->stats().drawCalls, dryCalls + 1);
  int changed = 0;
  for (std::size_t i = 0; i < dryImg.rgba.size(); i += 4) changed += dryImg.rgba[i] != rainImg.rgba[i];
  EXPECT_GT(changed, 200) << "streaks show";
  EXPECT_LT(changed, int(dryImg.rgba.size() / 4 / 5)) << "thin streaks, not a veil";

  // Streaks fall: a second later they are elsewhere.
  streaks.weather.seconds += 0.5f;
  const ImageData later = draw(streaks);
  EXPECT_NE(later.rgba, rainImg.rgba);

  RenderFrame wet = dry;
  wet.weather.wetness = 1.0f;
  EXPECT_LT(meanBrightness(draw(wet)), meanBrightness(dryImg)) << "wet ground is darker";
}

TEST_F(DeviceGlRendererTest, NoStreakFallsUnderTheRoof) {
  demo::DemoScene scene(*renderer_);
  RenderFrame dry = islandAt(scene, 12.0f, Weather::Clear, renderer_->outputSize());
  const ImageData dryImg = draw(dry);
  RenderFrame rain = dry;
  rain.weather.rain = 1.0f;
  const ImageData open = draw(rain);
  // Without this, equality with the dry picture at the end could come from rain that was never
  // drawn.
  ASSERT_NE(open.rgba, dryImg.rgba);
  const glm::vec3 eye = dry.camera->position;
  // A roof far off changes nothing; one over all the rain round the camera stops every streak.
  rain.weather.roof = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::translate(glm::mat4(1.0f), -(eye + glm::vec3(300, 0, 0)));
  EXPECT_EQ(draw(rain).rgba, open.rgba);
  // The roof matrix takes world points into the roof's own space: move its middle to the origin,
  // then shrink. At 1/20, a point 10 from the eye lands at 0.5. Equality is exact both times, with
  // the rain untouched by the far roof and wholly gone under the near one.
  rain.weather.roof = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / 20.0f)) * glm::translate(glm::mat4(1.0f), -eye);
  EXPECT_EQ(draw(rain).rgba, dryImg.rgba);
}

// A creature's head seen close from the front, lit as the clock lights `hour`;
// the eyes' share of the picture is told by a shot of their glow alone.
struct HeadShot {
  ImageData img;
  std::vector<bool> eye;  // per pixel
};

TEST_F(DeviceGlRendererTest, EyesCatchTheLightAtNightAndOnlyThen) {
  for (const char* name : {"rabbit", "rabbit_kid", "scorpion", "chicken"}) {
    SCOPED_TRACE(name);
    const ModelLoadResult loaded = loadModel(std::string(BT_TEST_ASSET_DIR) + "/models/" + name + ".glb");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const ModelAsset& model = *loaded.model();
    std::vector<glm::mat4> world;
    computeWorldMatrices(model, model.restPose(), world);
    std::vector<MeshHandle> meshes;
    std::vector<TextureHandle> images;
    for (const ModelMesh& m : model.meshes) meshes.push_back(renderer_->createMesh(m.data));
    for (const ImageData& img : model.images) images.push_back(renderer_->createTexture(img));
    // A mesh with any glow of its own counts as an eye. Indices into model.meshes fit meshes too,
    // since the two were filled in the same order.
    const auto isEye = [&](std::size_t i) { return model.meshes[i].data.emissive != glm::vec3(0.0f); };

    // Framed on the eyes' middle, from in front and a little above.
    glm::vec3 lo(1e9f), hi(-1e9f);
    // lo and hi start inside out, so a model without glowing meshes leaves lo.x above hi.x and
    // fails the assertion after the loop.
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      for (int i : model.nodes[n].meshes) {
        if (!isEye(std::size_t(i))) continue;
        for (const Vertex& v : model.meshes[std::size_t(i)].data.vertices) {
          const glm::vec3 p(world[n] * glm::vec4(v.position, 1.0f));
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
      }
    }
    ASSERT_LT(lo.x, hi.x) << "the model has eyes that shine";
    const glm::vec3 aim = (lo + hi) * 0.5f;
    const float span = std::max(hi.x - lo.x, 0.02f);
    CameraView cam;
    // The distances grow with the span of the eyes, so small and large creatures fill the view
    // alike: a span of 0.1 puts the camera 0.32 in front and 0.08 above. At the lower limit of
    // 0.02 it stands just 0.064 in front, which needs a near plane as close as 0.01.
    cam.position = aim + glm::vec3(0.0f, span * 0.8f, span * 3.2f);
    cam.view = glm::lookAt(cam.position, aim, glm::vec3(0, 1, 0));
    cam.nearPlane = 0.01f;
    cam.verticalFovDegrees = 40.0f;

    // Takes the light from hour and the glow from night as separate knobs, so a test can have
    // midnight's light without the glow. With glowOnly the sun and ambient go out and other meshes
    // turn black, yet they are still drawn, so parts of the head in front of an eye hide it in the
    // mask as in the real picture.
    const auto shot = [&](float hour, float night, bool glowOnly) {
      const DayLight d = dayLight(hour, Weather::Clear);
      RenderFrame f;
      f.clearColor = {0, 0, 0, 1};
      f.camera = cam;
      f.sun = {d.lightDirection, d.lightColor, d.lightIntensity};
      f.ambient = d.ambient;
      f.sky.enabled = false;
      f.night = night;
      for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        for (int i : model.nodes[n].meshes) {
          const ModelMesh& m = model.meshes[std::size_t(i)];
          MeshDraw draw{meshes[std::size_t(i)], world[n]};
          if (m.image >= 0) draw.texture = images[std::size_t(m.image)];
          if (glowOnly && !isEye(std::size_t(i))) draw.tint = glm::vec4(0, 0, 0, 1);
          f.opaque.push_back(draw);
        }
      }
      if (glowOnly) f.ambient = glm::vec3(0.0f), f.sun.intensity = 0.0f;
      return draw(f);
    };
    const ImageData mask = shot(0.0f, 1.0f, true);
    HeadShot head;
    head.eye.resize(std::size_t(mask.width) * mask.height);
    int eyePixels = 0;
    for (int y = 0; y < mask.height; ++y) {
      for (int x = 0; x < mask.width; ++x) {
        const glm::ivec4 p = pixel(mask, x, y);
        eyePixels += head.eye[std::size_t(y) * mask.width + x] = p.r > 60;
      }
    }
    ASSERT_GT(eyePixels, 30);
    // Mean brightness of the eyes, and of the creature's pixels in a ring round them.
    const auto brightness = [&](const ImageData& img) {
      double eye = 0.0, around = 0.0;
      int ne = 0, na = 0;
      for (int y = 2; y < img.height - 2; ++y) {
        for (int x = 2; x < img.width - 2; ++x) {
          const glm::ivec4 p = pixel(img, x, y);
          const double b = (p.r + p.g + p.b) / 3.0;
          if (head.eye[std::size_t(y) * img.width + x]) {
            eye += b, ++ne;
          } else if (p.r + p.g + p.b > 0) {  // drawn, not an eye
            // Black is the background, as the clear colour is black and the sky is off, so it
            // stays out of the mean.
            around += b, ++na;
          }
        }
      }
      return std::pair{eye / std::max(ne, 1), around / std::max(na, 1)};
    };
    const auto [nightEye, nightHead] = brightness(shot(0.0f, 1.0f, false));
    EXPECT_GT(nightEye, nightHead + 10.0) << "at night the eyes outshine the head round them";
    // Same hour, camera and light, with night at 0: what the eyes lose is the glow.
    const auto [darkEye, darkHead] = brightness(shot(0.0f, 0.0f, false));
    EXPECT_LT(darkEye, nightEye - 20.0) << "the glow is the eyes' own light";
    // By day the clock's own dark value must leave the picture as a night of 0 does, down to the
    // byte.
    EXPECT_EQ(shot(12.0f, 0.0f, false).rgba, shot(12.0f, dayLight(12.0f, Weather::Clear).dark, false).rgba)
        << "noon shows the eyes as they are";
    // Freed per model, as the renderer lives on for the rest of the suite.
    for (MeshHandle h : meshes) renderer_->destroyMesh(h);
    for (TextureHandle h : images) renderer_->destroyTexture(h);
  }
}

}  // namespace
}  // namespace bt
