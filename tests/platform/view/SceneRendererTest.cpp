/*
 * Checks what SceneRenderer puts into a frame, mostly without drawing: a scene is loaded from
 * JSON, buildFrame turns it into fog settings and a list of UI commands, and the tests read that
 * list. Where render is called, a NullRenderer keeps the frame for inspection. World-space
 * canvases also depend on the camera, which comes from a provider callback. The last part tests
 * placeApart alone, on hand-made labels and with no world.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/view/SceneRenderer.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// Members are destroyed in reverse order, so the view goes before the UiSystem, the renderer and
// the world it was built on. Keep view declared after them.
struct ViewFixture : ::testing::Test {
  TypeRegistry types;
  std::unique_ptr<World> world;
  ScreenInfo screen;
  NullRenderer renderer;
  std::unique_ptr<UiSystem> ui;
  std::unique_ptr<SceneRenderer> view;
  LogCapture logs;
  ViewFixture() {
    registerUiComponents(types);
    types.add<Environment>("Environment");
    // getenv gives null when the variable is unset, and the current directory then stands in for
    // it, here and for the view.
    const char* assets = std::getenv("BT_ASSET_DIR");
    world = std::make_unique<World>(WorldSettings{assets ? assets : ".", &types});
    world->setService(&screen);
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    view = std::make_unique<SceneRenderer>(*world, renderer, assets ? assets : ".");
  }
};

// Top comes first in the file but has sortingOrder 5, so its badge must come last. Within Hud a
// parent comes before its children, and children keep their file order. Hidden is inactive and
// adds no command, which leaves four.
TEST_F(ViewFixture, CanvasesBecomeUiCommandsInDrawOrderWithScreenRects) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Env", "components": [ {"type": "Environment", "fields": {"fogEnd": 99}} ]},
    {"name": "Top", "components": [ {"type": "Canvas", "fields": {"sortingOrder": 5}} ], "children": [
      {"name": "Badge", "components": [ {"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}}, {"type": "Image"} ]} ]},
    {"name": "Hud", "components": [ {"type": "Canvas"} ], "children": [
      {"name": "Panel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                            "anchoredPosition": [100, 50], "sizeDelta": [400, 200]}},
        {"type": "Image", "fields": {"sprite": "panel", "sliced": true, "color": "#ffffffcc"}} ],
       "children": [
        {"name": "Title", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Text", "fields": {"text": "Paused", "fontSize": 40}} ]},
        {"name": "Bar", "components": [
          {"type": "RectTransform"}, {"type": "Image", "fields": {"filled": true, "fillAmount": 0.25}} ]} ]},
      {"name": "Hidden", "active": false, "components": [ {"type": "RectTransform"}, {"type": "Image"} ]} ]}
  ]})"));
  // Twice the 1280x720 layout size, so the rectangles and text sizes below come out doubled: the
  // panel's x of 100 becomes 200 and its width of 400 becomes 800.
  screen.size = {2560, 1440};
  const RenderFrame& f = view->buildFrame();
  EXPECT_EQ(f.fog.mode, FogMode::Linear);
  EXPECT_FLOAT_EQ(f.fog.end, 99.0f);
  ASSERT_EQ(f.ui.size(), 4u);  // panel, title, bar from the lower canvas, then the badge on top
  const auto& panel = std::get<UiImage>(f.ui[0]);
  EXPECT_FLOAT_EQ(panel.rect.x, 200.0f);
  EXPECT_FLOAT_EQ(panel.rect.width, 800.0f);
  EXPECT_TRUE(panel.texture.valid());
  EXPECT_NE(panel.sliceBorder, glm::vec4(0.0f));
  // The alpha byte cc is 204, and 204 / 255 is 0.8.
  EXPECT_NEAR(panel.color.a, 0.8f, 0.01f);
  const auto& title = std::get<UiText>(f.ui[1]);
  EXPECT_EQ(title.text, "Paused");
  EXPECT_FLOAT_EQ(title.pixelSize, 80.0f);  // scaled with the screen
  EXPECT_EQ(title.alignH, TextAlignH::Center);
  const auto& bar = std::get<UiImage>(f.ui[2]);
  EXPECT_EQ(bar.fill, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.25f);
  // The badge names no sprite, so it has no texture yet is still listed.
  EXPECT_FALSE(std::get<UiImage>(f.ui[3]).texture.valid());
}

TEST_F(ViewFixture, ContributorsAddContentAndAMissingSpriteDrawsAPlainQuad) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Hud", "components": [ {"type": "Canvas"} ], "children": [
      {"name": "X", "components": [ {"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "no_such_sprite"}} ]} ]}
  ]})"));
  int calls = 0;
  // Adds one empty mesh to the frame. The count proves that a single render calls the contributor
  // once.
  view->addContributor([&](RenderFrame& f, SceneRenderer&) {
    ++calls;
    f.opaque.push_back({});
  });
  view->setCameraProvider([] { return CameraView{}; });
  view->render();
  ASSERT_NE(renderer.lastFrame(), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(renderer.lastFrame()->camera.has_value());
  EXPECT_EQ(renderer.lastFrame()->opaque.size(), 1u);
  // The image keeps its place in the list without a texture, and the warning below gives the path
  // built from the sprite name.
  EXPECT_FALSE(std::get<UiImage>(renderer.lastFrame()->ui.at(0)).texture.valid());
  EXPECT_TRUE(logs.contains("missing texture ui/no_such_sprite.png", LogLevel::Warning));
}

// A sign standing alone, or hanging over a holder's head (a health bar), is
// drawn centred where it stands.
TEST_F(ViewFixture, AWorldSpaceCanvasIsDrawnWhereItStandsAndNotWhenBehindTheCamera) {
  // The canvas is 100 units wide for 1 metre of world, and the bar stretches over all of it, so
  // the bar's rectangle is the sign's.
  const std::string sign = R"({"name": "Sign", "position": [0, 0, 10], "components": [
       {"type": "Canvas", "fields": {"worldSpace": true, "worldSize": [1, 0.25]}}, {"type": "RectTransform", "fields": {"sizeDelta": [100, 25]}} ],
     "children": [ {"name": "Bar", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
       {"type": "Image", "fields": {"filled": true, "fillAmount": 0.5, "color": "#00ff00"}} ]} ]})";
  const std::string alone = R"({"objects": [)" + sign + "]}";
  std::string held = sign;
  // Swaps the sign's position for one relative to the holder: (0, -1, 10) plus (0, 1, 0) is again
  // (0, 0, 10), so both scenes must give the same picture. The searched text must match the
  // position in sign exactly; if it is not found, replace throws.
  held.replace(held.find("[0, 0, 10]"), 10, "[0, 1, 0]");
  const std::string overAHead = R"({"objects": [{"name": "Holder", "position": [0, -1, 10], "children": [)" + held + "]}]}";
  for (const std::string& scene : {alone, overAHead}) {
    ASSERT_TRUE(world->loadSceneFromText(scene));
    CameraView cam;  // at the origin looking down -Z: the sign behind it
    cam.view = glm::lookAt(Vec3(0.0f), Vec3(0, 0, -1), kUp);
    // The provider captures cam by reference, so the turn further down takes effect without
    // setting it again. Each pass sets a new provider before building a frame, because cam ends
    // with the pass.
    view->setCameraProvider([&cam] { return cam; });
    EXPECT_TRUE(view->buildFrame().ui.empty());
    cam.view = glm::lookAt(Vec3(0.0f), Vec3(0, 0, 1), kUp);  // now facing it
    const RenderFrame& f = view->buildFrame();
    // On the second pass this also shows that loading a scene removed the sign of the first.
    ASSERT_EQ(f.ui.size(), 1u);
    const auto& bar = std::get<UiImage>(f.ui[0]);
    // Centred on the screen, one metre wide at ten metres with a 60 degree field of view.
    const float metre = 720.0f / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
    EXPECT_NEAR(bar.rect.x + bar.rect.width * 0.5f, 640.0f, 1.0f) << scene;
    EXPECT_NEAR(bar.rect.y + bar.rect.height * 0.5f, 360.0f, 1.0f) << scene;
    // 720 / (20 * tan 30°) is about 62.4 px. The half-filled bar still has the full width, since
    // the fill is carried apart from the rectangle.
    EXPECT_NEAR(bar.rect.width, metre, 1.0f);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(bar.color.g, 1.0f);
  }
}

}  // namespace
}  // namespace bt::test

namespace {
// All labels are 100 by 30, so the positions in the cases decide alone which ones collide.
bt::UiText labelAt(float x, float y) {
  bt::UiText t;
  t.rect = {x, y, 100.0f, 30.0f};
  return t;
}
// The comparisons are strict, so labels that only touch do not overlap: one at y 300 ends at 330,
// and another starting at 330 is clear of it.
bool overlap(const bt::UiRect& a, const bt::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

// Two family members side by side: their names must both read, the nearer one in place.
TEST(WorldLabels, NamesThatWouldLieOnEachOtherMoveApart) {
  // Each label is paired with its distance from the viewer. The first case lists the farther one
  // first, so the input need not come sorted.
  struct Case {
    const char* what;
    std::vector<std::pair<float, bt::UiText>> labels;
  };
  std::vector<Case> cases = {
      {"two on one spot", {{8.0f, labelAt(400, 300)}, {5.0f, labelAt(400, 300)}}},
      {"half over", {{5.0f, labelAt(400, 300)}, {9.0f, labelAt(450, 310)}}},
      {"three stacked", {{4.0f, labelAt(400, 300)}, {6.0f, labelAt(410, 305)}, {7.0f, labelAt(390, 295)}}},
      {"apart already", {{4.0f, labelAt(100, 300)}, {6.0f, labelAt(400, 300)}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Found before the call, because placeApart changes the list in place.
    float nearestY = 0.0f;
    float nearest = 1e9f;
    for (const auto& [d, t] : c.labels) {
      // The comma joins both assignments into one statement, so the if governs the two together.
      if (d < nearest) nearest = d, nearestY = t.rect.y;
    }
    const auto before = c.labels;
    bt::placeApart(c.labels);
    // Reads the front, so it relies on placeApart leaving the nearest label first.
    EXPECT_EQ(c.labels.front().second.rect.y, nearestY) << "the nearest label keeps its place";
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      // Starting at i + 1 tests each pair once and never a label against itself.
      for (std::size_t j = i + 1; j < c.labels.size(); ++j) {
        EXPECT_FALSE(overlap(c.labels[i].second.rect, c.labels[j].second.rect)) << i << " and " << j;
      }
    }
  }
  // One spans x 100 to 200 and the other 400 to 500, so sharing the same y is no reason to move
  // either.
  std::vector<std::pair<float, bt::UiText>> apart = {{4.0f, labelAt(100, 300)}, {6.0f, labelAt(400, 300)}};
  bt::placeApart(apart);
  EXPECT_EQ(apart[1].second.rect.y, 300.0f) << "a label clear of the others stays where it is";
}
