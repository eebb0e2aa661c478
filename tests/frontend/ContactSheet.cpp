// Photographs every screen and panel of ScreenList.h at the four window sizes
// with the real renderer (run it with SDL_VIDEODRIVER=offscreen), then tiles
// the pictures into one captioned sheet per size:
//   bt_contact_sheet OUT_DIR     writes OUT_DIR/screens-WxH.png and OUT_DIR/README.md
//   bt_contact_sheet --shot "SCREEN" WxH TEXT% OUT.png
//                                one screen at one size and text size, full size
// scripts/contact-sheet.sh builds and runs it.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ScreenList.h"
#include "app/Game.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/ImageFile.h"
#include "platform/render/TextLayout.h"
#include "support/TempDir.h"

namespace bt::test {
namespace {

// Sizes are in pixels of the finished sheet, which is 4 * (300 + 6) + 6 = 1230 wide for every
// window size.
constexpr int kThumbWidth = 300;
constexpr int kColumns = 4;
// Has to hold one line of the 15 pixel caption text, which starts 3 pixels below the thumbnail.
constexpr int kCaption = 24;
constexpr int kPad = 6;

struct Shot {
  std::string name;
  // Lies in the directory given to photograph(), so it must be read or copied while that directory
  // exists.
  std::string file;
};

std::filesystem::path assets() {
  const char* a = std::getenv("BT_ASSET_DIR");
  return a ? a : BT_TEST_ASSET_DIR;
}

// The screens of one scene at one size, in one run of the game.
void photograph(const SceneScreens& s, int w, int h, const std::filesystem::path& dir, std::vector<Shot>& shots,
                const std::function<void(PrefStore&)>& more = {}) {
  // New for each call, so nothing saved in one scene reaches the next.
  const TempDir data("bt-contact-sheet");
  {
    // The inner scope closes this store before the game starts on the same directory.
    auto prefs = SqlitePrefStore::open(data.path());
    prepareScreens(*prefs, s);
    // Runs after the scene's own preparation, so a value set here wins over one set there.
    if (more) more(*prefs);
  }
  Options o;
  o.scene = s.scene;
  o.dataDir = data.path().string();
  o.windowWidth = w;
  o.windowHeight = h;
  o.seconds = 120.0;  // a walk that sticks ends anyway
  o.renderScale = 1.0f;
  Game game(o, assets());
  ScreenWalk walk(s);
  // The hook holds the walk, the shots and the game by reference, so all three must live until
  // run() returns.
  game.setFrameHook([&](long) {
    World& world = game.world();
    auto* ui = world.service<UiSystem>();
    if (!ui) return;
    const int ready = walk.frame(world, *ui);
    if (ready >= 0) {
      // Numbered by the shots taken so far, so scenes that share a list and a directory don't
      // overwrite each other: after three shots the next file is 3.png. A caller that starts a new
      // list starts again at 0.png.
      const std::string file = (dir / (std::to_string(shots.size()) + ".png")).string();
      // A failed screenshot adds no entry, which callers notice as a list shorter than the scene's
      // screens.
      if (game.renderer() && game.renderer()->screenshot(file)) shots.push_back({s.screens[std::size_t(ready)].name, file});
    }
    if (walk.done()) world.requestQuit();
  });
  (void)game.run();
  // A stuck walk is only reported here; the shots it did take stay in the list.
  if (!walk.done()) std::fprintf(stderr, "%s at %dx%d: never got past %s\n", s.scene, w, h, walk.waitingFor());
}

// Mixes a colour given as 0 to 1 into a pixel with weight a and leaves its alpha as it was. At
// half weight, red 0.15 over 245 gives 122.5 + 19.1, stored as 141. Points outside the image are
// dropped, so text may run over the edge.
void blend(ImageData& img, int x, int y, float a, const glm::vec3& c) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  std::uint8_t* p = &img.rgba[std::size_t(y * img.width + x) * 4];
  for (int i = 0; i < 3; ++i) p[i] = std::uint8_t(float(p[i]) * (1.0f - a) + c[i] * 255.0f * a);
}

void caption(ImageData& img, FontLibrary& fonts, const std::string& text, int x, int y) {
  TextStyle style;
  style.pixelSize = 15.0f;
  const TextLayout lay = fonts.layout(text, style);
  // Without a font the sheet is still made, just with no captions.
  if (!lay.font) return;
  const BakedFont& f = *lay.font;
  for (const PlacedGlyph& g : lay.glyphs) {
    const BakedGlyph& b = *g.glyph;
    // The atlas may hold a glyph oversampled: each pixel of its box on the page samples its share of it.
    const int gw = int(std::lround(b.x1 - b.x0)), gh = int(std::lround(b.y1 - b.y0));
    // A glyph with an empty box, such as a space, skips both loops, so the divisions by gw and gh
    // never see zero.
    for (int j = 0; j < gh; ++j) {
      for (int i = 0; i < gw; ++i) {
        // The half samples at pixel centres: in a box 10 pixels wide the first pixel reads at 5%
        // of the glyph's width and the last at 95%.
        const float u = b.u0 + (float(i) + 0.5f) / float(gw) * (b.u1 - b.u0);
        const float v = b.v0 + (float(j) + 0.5f) / float(gh) * (b.v1 - b.v0);
        // Keeps the sample inside the atlas even when rounding carries it to the far edge, where
        // it would index one past the row.
        const int ax = std::clamp(int(u * float(f.atlasWidth)), 0, f.atlasWidth - 1);
        const int ay = std::clamp(int(v * float(f.atlasHeight)), 0, f.atlasHeight - 1);
        const float cov = float(f.atlas[std::size_t(ay * f.atlasWidth + ax)]) / 255.0f;
        // The ascent leads from the top of the line down to the baseline, from which y0 is
        // measured. Captions are a single line, so no line offset is added.
        blend(img, x + int(g.x + b.x0) + i, y + int(f.ascent + b.y0) + j, cov, {0.15f, 0.1f, 0.05f});
      }
    }
  }
}

// A box-filtered copy `tw` pixels wide.
void drawThumb(ImageData& sheet, const ImageData& src, int x0, int y0, int tw, int th) {
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      // Each thumbnail pixel averages its own run of source columns. From 1280 to 300 wide, pixel
      // 0 takes columns 0 to 3 and pixel 3 takes 12 to 16, with no gap or overlap. The max keeps a
      // run at least one column long when the source is smaller than the thumbnail, so n is never
      // 0.
      const int sx0 = x * src.width / tw, sx1 = std::max(sx0 + 1, (x + 1) * src.width / tw);
      const int sy0 = y * src.height / th, sy1 = std::max(sy0 + 1, (y + 1) * src.height / th);
      unsigned sum[3] = {0, 0, 0}, n = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const std::uint8_t* p = &src.rgba[std::size_t(sy * src.width + sx) * 4];
          for (int i = 0; i < 3; ++i) sum[i] += p[i];
          ++n;
        }
      }
      // No bounds check here, unlike in blend(): the thumbnail must lie wholly inside the sheet,
      // as the sizes worked out in tile() make sure.
      std::uint8_t* q = &sheet.rgba[std::size_t((y0 + y) * sheet.width + x0 + x) * 4];
      for (int i = 0; i < 3; ++i) q[i] = std::uint8_t(sum[i] / n);
      q[3] = 255;
    }
  }
}

bool tile(const std::vector<Shot>& shots, int w, int h, const std::string& out, FontLibrary& fonts) {
  // Keeps the window's shape, rounded down: 640x360 gives 168 and 844x390 gives 138.
  const int th = kThumbWidth * h / w;
  // Rounds up so that a part-filled last row gets its space: 9 shots make 3 rows.
  const int rows = (int(shots.size()) + kColumns - 1) / kColumns;
  ImageData sheet;
  sheet.width = kColumns * (kThumbWidth + kPad) + kPad;
  sheet.height = rows * (th + kCaption + kPad) + kPad;
  sheet.rgba.assign(std::size_t(sheet.width * sheet.height) * 4, 0);
  for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = 245, sheet.rgba[i + 1] = 238, sheet.rgba[i + 2] = 222, sheet.rgba[i + 3] = 255;
  }
  for (std::size_t k = 0; k < shots.size(); ++k) {
    // Cells fill left to right, then down. Shot 5 of a 640x360 sheet sits in column 1 of row 1, at
    // x = 6 + 306 = 312 and y = 6 + 198 = 204.
    const int x = kPad + int(k % kColumns) * (kThumbWidth + kPad);
    const int y = kPad + int(k / kColumns) * (th + kCaption + kPad);
    // A picture that can't be loaded leaves its cell blank but keeps its caption and number, so
    // the cells after it don't move.
    if (auto img = loadImageFile(shots[k].file)) drawThumb(sheet, *img, x, y, kThumbWidth, th);
    caption(sheet, fonts, std::to_string(k + 1) + ". " + shots[k].name, x + 2, y + th + 3);
  }
  return writePngFile(out, sheet);
}

// The stars, the awards and the journal as a player well into the story sees
// them: one picture a screen and size, named after both (docs/stars).
int progressShots(const std::filesystem::path& out) {
  std::filesystem::create_directories(out);
  const std::vector<SceneScreens> list = {
      {"LevelSelector", {{"level selection", "LevelPanel", nullptr, "ModePanel"}}},
      {"MainMenu", {{"main menu"}, {"awards", "AwardsPanel"}, {"journal", "JournalPanel"}}, 0, false, "RewardsLater"},
      {"MainScene", {{"in-level HUD"}, {"info", "InfoBox"}, {"success", "SuccessBox"}}, 0, true, nullptr, 60, 3},
  };
  auto store = [](PrefStore& p) {
    const int masks[] = {7, 7, 3, 5, 7, 1, 3, 7, 1};
    // The bound matches the length of masks, so both must change together.
    for (int i = 0; i < 9; ++i) p.setInt("stars_" + std::to_string(i), masks[i]);
    p.setInts({{keys::SavedLevel, 9}, {"count_bites", 140}, {"count_killed_scorpion", 18}, {"count_killed_chicken", 4},
               {"duck2", 1}, {"CollectedDay", 3}, {"found_clearing_carrot", 1}, {"found_clearing_egg", 1},
               {"found_meadow_flower", 1}});
    for (const char* e : {"rabbit", "mate", "kid", "scorpion", "clearing", "home", "meadow", "glade", "pond", "forest"}) {
      p.setInt(std::string("journal_") + e, 1);
    }
  };
  const TempDir shots("bt-progress-shots");
  bool ok = true;
  for (const auto& sz : {std::array<int, 2>{1280, 720}, std::array<int, 2>{640, 360}}) {
    for (const SceneScreens& s : list) {
      // Starts empty for each scene, so file numbers begin at 0 again in the shared directory.
      // That is why each picture is moved out before the next scene runs.
      std::vector<Shot> taken;
      photograph(s, sz[0], sz[1], shots.path(), taken, store);
      // A missing screen fails the run, but the pictures that were taken are still copied.
      ok = taken.size() == s.screens.size() && ok;
      for (const Shot& t : taken) {
        std::string file = t.name + " " + std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + ".png";
        // Turns "main menu 1280x720.png" into "main_menu_1280x720.png".
        std::replace(file.begin(), file.end(), ' ', '_');
        // A copy also works when the temporary directory is on another filesystem, where a rename
        // would fail. Without the overwrite option a second run would throw on the files of the
        // first.
        std::filesystem::copy_file(t.file, out / file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(t.file);
      }
    }
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace bt::test

// One screen of the list, photographed at full size.
int shotOne(const std::string& name, const std::string& size, int textSize, const std::string& out) {
  using namespace bt;
  using namespace bt::test;
  int w = 0, h = 0;
  // Both numbers must be read and be positive. A bad argument returns 2, while a screen that could
  // not be photographed returns 1.
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return 2;
  for (const SceneScreens& s : allScreens()) {
    for (const Screen& sc : s.screens) {
      if (name != sc.name) continue;
      // The copy keeps the scene's setup but lists one screen, so the walk ends after it.
      SceneScreens one = s;
      one.screens = {sc};
      const TempDir shots("bt-contact-shots");
      std::vector<Shot> taken;
      photograph(one, w, h, shots.path(), taken, [textSize](PrefStore& p) { p.setInt(keys::TextSize, textSize); });
      if (taken.empty()) return 1;
      std::filesystem::copy_file(taken.front().file, out, std::filesystem::copy_options::overwrite_existing);
      return 0;
    }
  }
  std::fprintf(stderr, "no screen named \"%s\"\n", name.c_str());
  return 2;
}

int main(int argc, char** argv) {
  using namespace bt;
  using namespace bt::test;
  if (argc == 3 && std::string(argv[1]) == "--progress") return progressShots(argv[2]);
  if (argc == 6 && std::string(argv[1]) == "--shot") return shotOne(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR | --progress OUT_DIR | --shot SCREEN WxH TEXT%% OUT.png\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  const TempDir shots("bt-contact-shots");
  // Shared by all the sheets, so the caption size is not baked anew for each.
  FontLibrary fonts;
  const auto started = std::chrono::steady_clock::now();
  const int sizes[][2] = {{640, 360}, {844, 390}, {1280, 720}, {1920, 1080}};
  std::vector<std::string> names;
  bool ok = true;
  for (const auto& sz : sizes) {
    std::vector<Shot> taken;
    // Each size has its own directory because its list, and so its file numbers, start from zero.
    const auto dir = shots.path() / (std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
    std::filesystem::create_directories(dir);
    // All scenes add to one list, so the cells follow the order of allScreens().
    for (const SceneScreens& s : allScreens()) photograph(s, sz[0], sz[1], dir, taken);
    const std::string file = "screens-" + std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + ".png";
    // tile() stands before ok so that it runs even after an earlier failure; the other way round,
    // one bad size would leave the later sheets unwritten.
    ok = tile(taken, sz[0], sz[1], (out / file).string(), fonts) && ok;
    std::size_t want = 0;
    for (const SceneScreens& s : allScreens()) want += s.screens.size();
    // Catches both a walk that stuck and a screenshot that failed, since either leaves the list
    // short.
    if (taken.size() != want) {
      std::fprintf(stderr, "%s: %zu of %zu screens photographed\n", file.c_str(), taken.size(), want);
      ok = false;
    }
    // The names come from the first size that gave any shots and serve for all the sheets, which
    // walk the same screens in the same order.
    if (names.empty()) {
      for (const Shot& s : taken) names.push_back(s.name);
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::ofstream readme(out / "README.md");
  readme << "# Every screen at four sizes\n\n"
            "One sheet per window size, each screen and panel as a person opens it (the scene\n"
            "loaded, what it opens by itself answered, a level played up to the moment the rabbit\n"
            "is in the player's hands, then each panel shown in turn), drawn by the real renderer\n"
            "offscreen. Made by `scripts/contact-sheet.sh` (it builds and runs\n"
            "`bt_contact_sheet docs/screens`; about "
         << int(secs + 0.5)
         << " s); the screens are listed in\n"
            "tests/frontend/ScreenList.h, which the screen test (ScreenRulesTest) walks as well.\n\n"
            "- [640 x 360](screens-640x360.png)\n"
            "- [844 x 390](screens-844x390.png) (a phone held sideways)\n"
            "- [1280 x 720](screens-1280x720.png)\n"
            "- [1920 x 1080](screens-1920x1080.png)\n\n"
            "Each sheet, left to right and top to bottom:\n\n";
  // Counts from 1 to match the numbers in the captions.
  for (std::size_t i = 0; i < names.size(); ++i) readme << i + 1 << ". " << names[i] << "\n";
  std::printf("contact sheets written to %s in %.0f s\n", out.string().c_str(), secs);
  // The sheets and the README are written even when screens are missing; only the exit code and
  // the messages on stderr tell the calling script.
  return ok ? 0 : 1;
}
