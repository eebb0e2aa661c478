#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>

#include "level/MapGround.h"
#include "level/MapMarker.h"
#include "level/Register.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/ImageFile.h"
#include "platform/scene/WorldKit.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace bt::test {
namespace {

// The map agrees with the view: looking down +Z, +X is on the screen's right.
TEST(Map, WhatIsRightOnScreenIsRightOfThePlayersDotAndFarGoalsSitOnTheEdge) {
  struct Case {
    const char* what;
    Vec3 object;
    Vec2 up;  // the camera's flat forward (north for a north-up map)
    Vec2 uv;
    bool beyond;
  } cases[] = {
      {"north-up: east is right", {10, 0, 0}, {0, 1}, {0.5f + 10.0f / 80.0f, 0.5f}, false},
      {"north-up: north is up", {0, 3, 20}, {0, 1}, {0.5f, 0.25f}, false},
      {"camera looking +Z: +X is right", {10, 0, 0}, {0, 1}, {0.625f, 0.5f}, false},
      {"camera looking -Z: +X is on the left", {10, 0, 0}, {0, -1}, {0.375f, 0.5f}, false},
      {"camera looking +X: +X is ahead, up", {10, 0, 0}, {1, 0}, {0.5f, 0.375f}, false},
      {"camera looking +X: +Z is on the left", {0, 0, 10}, {1, 0}, {0.375f, 0.5f}, false},
      {"a goal far ahead sits on the top edge", {0, 0, 400}, {0, 1}, {0.5f, kMapEdgeInset}, true},
      {"a goal far to the south-east sits on the edge in its direction", {200, 0, -100}, {0, 1},
       {1.0f - kMapEdgeInset, 0.5f + (0.5f - kMapEdgeInset) * 0.5f}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MapPoint p = mapPoint(c.object, {0, 0}, 80.0f, c.up);
    EXPECT_NEAR(p.uv.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(p.uv.y, c.uv.y, 1e-4f);
    EXPECT_EQ(p.beyond, c.beyond);
  }
}

// Across and down the map; the arrow's pictures count clockwise from up.
TEST(Map, TheHeadingArrowPicksThePictureNearestItsDirection) {
  struct Case {
    const char* what;
    Vec2 dir;
    int step;
  } cases[] = {
      {"up", {0, -1}, 0},
      {"right", {1, 0}, kHeadingSteps / 4},
      {"down", {0, 1}, kHeadingSteps / 2},
      {"left", {-1, 0}, kHeadingSteps * 3 / 4},
      {"up and a little left rounds to up, not to the last picture's neighbour", {-0.1f, -1}, 0},
      {"up and left", {-1, -1}, kHeadingSteps * 7 / 8},
      {"no direction", {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(headingStep(c.dir), c.step);
  }
}


// A map as the HUD has it: a frame, the ground inset in it, marks of two sizes on the ground.
class MapScene : public ::testing::Test {
 protected:
  TypeRegistry types;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
  MapScene() {
    registerUiComponents(types);
    registerKitComponents(types);
    registerLevelComponents(types);
    world = std::make_unique<World>(WorldSettings{{}, &types});
    ui = std::make_unique<UiSystem>(*world);
    world->setService(ui.get());
    const std::string mark = R"({"type": "MapMarker", "fields": {"centreOn": "player", "worldSize": 90, "edge": true,
                                 "follow": "thing"}})";
    const std::string scene = R"({"objects": [
      {"id": "player", "name": "Player", "position": [0, 0, 0]},
      {"id": "thing", "name": "Thing", "position": [0, 0, 0]},
      {"name": "Cam", "tag": "MainCamera", "position": [0, 3, -6]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "pivot": [0, 0], "anchoredPosition": [20, 20], "sizeDelta": [200, 200]}}, {"type": "Image"}], "children": [
          {"id": "ground", "name": "Ground", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0],
              "anchorMax": [1, 1], "sizeDelta": [-18, -18]}}, {"type": "Image"}], "children": [
            {"name": "Small", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [16, 16]}},
                {"type": "Image"}, )" + mark + R"(]},
            {"name": "Big", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [24, 24]}},
                {"type": "Image"}, )" + mark + R"(]}]}]}]}]})";
    EXPECT_TRUE(world->loadSceneFromText(scene, "map.json"));
  }
  ~MapScene() override { world.reset(); }
};

// The chickens a level has the rabbit catch share the enemies' tag; their marks pick them out by name.
TEST_F(MapScene, NameFiltersSplitOneTagBetweenMarks) {
  GameObject* thing = world->findObject("Thing");
  thing->setTag("Enemy");
  thing->transform().setPosition({10, 0, 0});
  GameObject& chicken = world->createObject("l12chicken0");
  chicken.setTag("Enemy");
  chicken.transform().setPosition({-10, 0, 0});
  auto& enemy = world->findObject("Small")->getComponent<MapMarker>()->gameObject();
  auto& prey = world->findObject("Big")->getComponent<MapMarker>()->gameObject();
  for (auto [o, has, lacks] : {std::tuple{&enemy, "", "chicken"}, {&prey, "chicken", ""}}) {
    auto* m = o->getComponent<MapMarker>();
    m->follow = {};
    m->followTag = "Enemy";
    m->nameHas = has;
    m->nameLacks = lacks;
  }
  world->step(1.0 / 60.0);
  const float mid = world->findObject("Ground")->getComponent<RectTransform>()->rect().center().x;
  EXPECT_GT(enemy.getComponent<RectTransform>()->rect().center().x, mid) << "the enemy mark follows the scorpion, east";
  EXPECT_LT(prey.getComponent<RectTransform>()->rect().center().x, mid) << "the prey mark follows the chicken, west";
}

// Far enemies sat half outside the frame: an edge mark is pulled in by its own half size and a border.
TEST_F(MapScene, EveryMarkLiesWhollyInsideTheGroundAtAnyDistanceAndDirection) {
  GameObject* thing = world->findObject("Thing");
  const Rect ground = world->findObject("Ground")->getComponent<RectTransform>()->rect();
  for (float metres : {0.0f, 20.0f, 44.0f, 46.0f, 64.0f, 300.0f, 5000.0f}) {
    for (int step = 0; step < 16; ++step) {
      const float a = float(step) * glm::pi<float>() / 8.0f;
      thing->transform().setPosition({std::sin(a) * metres, 0.0f, std::cos(a) * metres});
      world->step(1.0 / 60.0);
      for (const char* name : {"Small", "Big"}) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(metres) + " m, direction " + std::to_string(step));
        const Rect r = world->findObject(name)->getComponent<RectTransform>()->rect();
        EXPECT_GE(r.x, ground.x);
        EXPECT_GE(r.y, ground.y);
        EXPECT_LE(r.x + r.w, ground.x + ground.w);
        EXPECT_LE(r.y + r.h, ground.y + ground.h);
      }
    }
  }
}

// The ground under the map's middle is the ground under the player, and a point off the middle
// shows the ground its mark would stand on, whichever way the map is turned.
TEST(MapGround, TheWindowShowsTheGroundUnderThePlayerAndUnderEachMark) {
  const float picture = 560.0f;
  auto pictureUv = [&](Vec2 xz) { return Vec2{0.5f + xz.x / picture, 0.5f - xz.y / picture}; };
  struct Case {
    const char* what;
    Vec2 player;
    Vec2 up;
    Vec3 object;
  } cases[] = {
      {"north up, east of the player", {10, 20}, {0, 1}, {30, 0, 20}},
      {"looking east, ahead of the player", {-40, 5}, {1, 0}, {-20, 0, 5}},
      {"looking south-west, to the right", {0, 0}, {-0.7071f, -0.7071f}, {-10, 0, 12}},
      {"looking south, far left and behind", {60, -30}, {0, -1}, {90, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GroundWindow w = groundWindow(c.player, 90.0f, c.up, {0, 0}, picture);
    const Vec2 middle = groundUvAt(w, {0.5f, 0.5f});
    EXPECT_NEAR(middle.x, pictureUv(c.player).x, 1e-5f);
    EXPECT_NEAR(middle.y, pictureUv(c.player).y, 1e-5f);
    const MapPoint p = mapPoint(c.object, c.player, 90.0f, c.up, 0.0f);
    ASSERT_FALSE(p.beyond);
    const Vec2 under = groundUvAt(w, p.uv);
    EXPECT_NEAR(under.x, pictureUv({c.object.x, c.object.z}).x, 1e-5f);
    EXPECT_NEAR(under.y, pictureUv({c.object.x, c.object.z}).y, 1e-5f);
  }
}

// The picture itself: the pond shows as water under a rabbit standing in it, the clearing as grass.
TEST(MapGround, ThePictureShowsWaterAtThePondAndGrassInTheClearing) {
  const char* a = std::getenv("BT_ASSET_DIR");
  const std::filesystem::path assets = a ? a : BT_TEST_ASSET_DIR;
  const auto picture = loadImageFile((assets / "ui" / "map_ground.png").string());
  ASSERT_TRUE(picture);
  auto colourAt = [&](Vec2 xz, Vec2 up) {
    const Vec2 uv = groundUvAt(groundWindow(xz, 90.0f, up, {0, 0}, 560.0f), {0.5f, 0.5f});
    const int x = std::clamp(int(uv.x * float(picture->width)), 0, picture->width - 1);
    const int y = std::clamp(int(uv.y * float(picture->height)), 0, picture->height - 1);
    const std::uint8_t* px = &picture->rgba[std::size_t(y * picture->width + x) * 4];
    return glm::ivec3(px[0], px[1], px[2]);
  };
  for (Vec2 up : {Vec2(0, 1), Vec2(0.6f, -0.8f)}) {
    const glm::ivec3 pond = colourAt({72, 48}, up);  // the pond's middle
    EXPECT_GT(pond.b, pond.g);
    EXPECT_GT(pond.b, pond.r);
    const glm::ivec3 grass = colourAt({30, 30}, up);  // open jungle, off the paths
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
  }
}

}  // namespace
}  // namespace bt::test
