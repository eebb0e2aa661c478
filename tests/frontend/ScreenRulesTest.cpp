// Every screen and panel of the game at the four window sizes people use
// (a small phone, a phone held sideways, two desktop windows), judged through
// the UI tree by the rules in ScreenRules.h. A failure names the screen, the
// size, the object and the numbers.
#include <gtest/gtest.h>

#include "ScreenList.h"
#include "ScreenRules.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

const Vec2 kSizes[] = {{640, 360}, {844, 390}, {1280, 720}, {1920, 1080}};
// Each size at the usual text size, and the smallest screens again at the largest.
struct Judged {
  Vec2 size;
  float text;
};
const Judged kJudged[] = {{kSizes[0], 1.0f}, {kSizes[1], 1.0f}, {kSizes[2], 1.0f}, {kSizes[3], 1.0f},
                          {kSizes[0], 1.5f}, {kSizes[1], 1.5f}};

std::string sizeName(Vec2 v) { return std::to_string(int(v.x)) + "x" + std::to_string(int(v.y)); }

struct ScreenRules : ::testing::TestWithParam<SceneScreens>, ServicedWorld {
  ScreenRules() : ServicedWorld("bt-screen-rules") {}
};

TEST_P(ScreenRules, TextsFitAreBigAndClearControlsApartMarksOnTheMap) {
  const SceneScreens& s = GetParam();
  FontLibrary fonts;
  rules::SpritePixels sprites(testAssets());
  ui->setTextMeasure([&fonts](const std::string& text, float pixels, bool bold, float wrap) {
    TextStyle style;
    style.pixelSize = pixels;
    style.bold = bold;
    style.wrapWidth = wrap;
    return fonts.measure(text, style);
  });
  prepareScreens(prefs, s);
  ASSERT_TRUE(world->loadSceneNow(s.scene));
  ScreenWalk walk(s);
  // The walk runs at 1280 x 720; each screen it opens is judged at all four sizes.
  for (int frame = 0; frame < 60 * 60 && !walk.done(); ++frame) {
    screen.size = kSizes[2];
    const int ready = walk.frame(*world, *ui);
    if (ready >= 0) {
      const Screen& sc = s.screens[std::size_t(ready)];
      GameObject* root = walk.panel(*world);
      for (const Judged& j : kJudged) {
        const Vec2 size = j.size;
        screen.size = size;
        ui->setTextScale(j.text);
        world->step(1.0 / 60.0);  // the panels' fit follows the size at the frame's end
        const std::string text = j.text == 1.0f ? "" : ", text " + std::to_string(int(j.text * 100)) + "%";
        const rules::Context cx{std::string(sc.name) + " at " + sizeName(size) + text, size, &fonts, &sprites};
        std::vector<std::string> faults = rules::textFaults(cx, *ui, root);
        for (auto& f : rules::overlapFaults(cx, *ui)) faults.push_back(std::move(f));
        for (auto& f : rules::cutFaults(cx, *ui, root)) faults.push_back(std::move(f));
        for (GameObject* o : world->objects()) {
          if (o->name() == "MiniMap" && o->activeInHierarchy()) {
            for (auto& f : rules::minimapFaults(cx, *o)) faults.push_back(std::move(f));
          }
        }
        if (j.text > 1.0f) {
          for (auto& f : rules::textSizeFaults(cx, *ui, root, j.text)) faults.push_back(std::move(f));
        }
        for (const std::string& f : faults) ADD_FAILURE() << f;
      }
      ui->setTextScale(1.0f);
      continue;
    }
    world->step(1.0 / 60.0);
  }
  EXPECT_TRUE(walk.done()) << s.scene << " never got past " << walk.waitingFor();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRules, ::testing::ValuesIn(allScreens()), [](const auto& info) {
  std::string name = info.param.scene;
  if (info.param.mode == 1) name += "FreeRoam";
  if (info.param.level > 0) name += "Level" + std::to_string(info.param.level);
  return name;
});

}  // namespace
}  // namespace bt::test
