// Every panel and dialog of the real scenes, shown with each banner the ad
// service puts at the top right, at several window sizes: no banner may lie
// over a panel's buttons or texts. Judged through the rects the game lays out
// (the panels' and the ad overlay's), as the trace reports them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "level/PrefKeys.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/UiPanel.h"
#include "platform/ui/UiSystem.h"
#include "support/ServicedWorld.h"

namespace bt::test {
namespace {

bool overlaps(const Rect& a, const OverlayRect& b) {
  return a.w > 0 && a.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string str(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
  return s.str();
}

struct BannerLayout : ::testing::TestWithParam<const char*>, ServicedWorld {
  BannerLayout() : ServicedWorld("bt-banner-layout") {}
  LocalServices& local() { return *world->service<LocalServices>(); }

  // Each banner's slot, loaded and hidden; shown one at a time by the test.
  std::vector<std::shared_ptr<BannerView>> loadBanners() {
    std::vector<std::shared_ptr<BannerView>> out;
    auto& ads = local().ads();
    out.push_back(ads.createBannerView("small", AdSize::Banner(), AdPosition::TopRight));
    out.push_back(ads.createBannerView("large", AdSize::MediumRectangle(), AdPosition::TopRight));
    for (auto& b : out) {
      b->loadAd({});
      b->hide();
    }
    for (int i = 0; i < 180 && !(out[0]->isLoaded() && out[1]->isLoaded()); ++i) frames(1);
    EXPECT_TRUE(out[0]->isLoaded() && out[1]->isLoaded());
    return out;
  }

  // Switches the panel on with every parent it needs; gives back what to switch off again.
  std::vector<GameObject*> reveal(GameObject& panel) {
    std::vector<GameObject*> switched;
    for (Transform* t = &panel.transform(); t; t = t->parent()) {
      GameObject& o = t->gameObject();
      if (!o.activeSelf()) {
        o.setActive(true);
        switched.push_back(&o);
      }
    }
    return switched;
  }

  // The shown panels' buttons and texts under a banner, as readable lines.
  std::vector<std::string> covered() {
    std::vector<std::string> out;
    const std::vector<OverlayItem> ads = local().overlay(screen.size.x, screen.size.y);
    for (const auto& p : ui->shownPanels()) {
      for (const OverlayItem& ad : ads) {
        if (ad.kind != OverlayItem::Kind::Banner) continue;
        for (const auto& b : p.buttons) {
          if (overlaps(b.rect, ad.rect)) out.push_back(p.name + " button " + b.name + " " + str(b.rect));
        }
        for (const auto& t : p.texts) {
          if (overlaps(t.rect, ad.rect)) out.push_back(p.name + " text \"" + t.text + "\" " + str(t.rect));
        }
      }
    }
    return out;
  }
};

TEST_P(BannerLayout, NoBannerCoversAPanelAtAnyWindowSize) {
  prefs.setInt(keys::Level, 0);
  ASSERT_TRUE(world->loadSceneNow(GetParam()));
  frames(30);
  auto banners = loadBanners();
  std::vector<GameObject*> panels;
  for (GameObject* o : world->objects()) {
    if (o->getComponent<UiPanel>()) panels.push_back(o);
  }
  ASSERT_FALSE(panels.empty());
  const Vec2 sizes[] = {{640, 360}, {1280, 720}, {800, 600}, {1920, 1080}};
  int checked = 0;
  for (const Vec2 size : sizes) {
    screen.size = size;
    for (GameObject* panel : panels) {
      const auto switched = reveal(*panel);
      for (std::size_t shown = 0; shown < banners.size(); ++shown) {
        for (std::size_t i = 0; i < banners.size(); ++i) {
          if (i == shown) banners[i]->show();
          else banners[i]->hide();
        }
        frames(1);
        ASSERT_TRUE(panel->activeInHierarchy()) << panel->name();
        for (const std::string& c : covered()) {
          ADD_FAILURE() << "at " << size.x << "x" << size.y << " with the " << banners[shown]->adUnitId()
                        << " banner: " << c;
        }
        ++checked;
      }
      for (auto it = switched.rbegin(); it != switched.rend(); ++it) (*it)->setActive(false);
    }
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BannerLayout,
                         ::testing::Values("MainMenu", "InAppPurchase", "LevelSelector", "MainScene"));

// The fit itself: clear content stays put; content under a banner keeps its
// size where there is room beside it, and shrinks only as far as it must.
struct FitCase {
  const char* name;
  Vec2 screen;
  Rect content;
  Rect banner;
  float scale;  // expected
};

class FitClearOf : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitClearOf, MovesAndScalesAsLittleAsItCan) {
  const FitCase& c = GetParam();
  const UiPanel::Fit fit = fitClearOf(c.content, {c.banner}, c.screen);
  EXPECT_NEAR(fit.scale, c.scale, 1e-3f);
  const Rect r = fit.apply(c.content);
  const Rect b{c.banner.x - 8, c.banner.y - 8, c.banner.w + 16, c.banner.h + 16};
  const bool apart = r.x + r.w <= b.x + 0.01f || b.x + b.w <= r.x + 0.01f || r.y + r.h <= b.y + 0.01f ||
                     b.y + b.h <= r.y + 0.01f;
  EXPECT_TRUE(apart) << str(r);
  EXPECT_GE(r.x, -0.01f);
  EXPECT_GE(r.y, -0.01f);
  EXPECT_LE(r.x + r.w, c.screen.x + 0.01f);
  EXPECT_LE(r.y + r.h, c.screen.y + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitClearOf,
    ::testing::Values(
        FitCase{"Clear", {1280, 720}, {100, 300, 400, 300}, {980, 0, 300, 250}, 1.0f},
        FitCase{"SlidesLeftAtFullSize", {1280, 720}, {280, 80, 720, 560}, {980, 0, 300, 250}, 1.0f},
        // 332 free pixels beside a 300-wide banner on a 640-wide screen, for 360 of content.
        FitCase{"ShrinksBesideTheBanner", {640, 360}, {140, 80, 360, 280}, {340, 0, 300, 250}, 332.0f / 360.0f},
        // A strip under a short banner is roomier than the side.
        FitCase{"GoesBelowAShortBanner", {1280, 720}, {0, 20, 1280, 600}, {960, 0, 320, 50}, 1.0f},
        FitCase{"WithinTheMarginCounts", {1280, 720}, {700, 255, 300, 100}, {980, 0, 300, 250}, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitClearOf, ABannerOverTheWholeScreenLeavesTheContentAlone) {
  const UiPanel::Fit fit = fitClearOf({100, 100, 200, 200}, {{0, 0, 640, 360}}, {640, 360});
  EXPECT_TRUE(fit.identity());
}

}  // namespace
}  // namespace bt::test
