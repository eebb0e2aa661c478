// The phone's back button on a test ad: Escape and the pad's Back, as real SDL
// events into the game's window, with a level playing behind the ad.
#include "app/PlayFeelFixture.h"

#include <memory>

#include "platform/services/LocalServices.h"

namespace bt {
namespace {

class AdBack : public PlayFeel {
 protected:
  void SetUp() override {
    PlayFeel::SetUp();
    // A short test ad, and a network that fills it at once (no pacing).
    std::ofstream(dir.path() / LocalServiceSettings::kFileName)
        << R"({"loadDelaySeconds": 0.1, "fullScreenSeconds": 1.5,
               "frequencyCaps": {"fullScreenGapSeconds": 0, "beforeFirstWin": true}})";
    open("MainScene", {{"Level", 0}, {"SavedLevel", 1}});
  }

  LocalServices& services() { return *game->world().service<LocalServices>(); }
  bool adUp() { return services().screen().modalKind() == OverlayItem::Kind::FullScreenAd; }
  bool closeWorks() {
    const auto item = services().screen().modalItem(1280.0f, 720.0f);
    return item && !item->buttons.empty() && item->buttons.front().enabled;
  }
  bool paused() { return gm()->PauseBox->gameObject().activeInHierarchy(); }

  // Puts a freshly loaded interstitial on screen.
  std::vector<Step> showAd() {
    return {act([this] {
              ad_.reset();
              services().ads().loadInterstitial("test-unit", {}, [this](auto got, auto) { ad_ = got; });
            }),
            waitUntil([this] { return ad_ != nullptr; }), act([this] { ad_->show(); }), waitFrames(2),
            act([this] {
              EXPECT_TRUE(adUp());
              EXPECT_FALSE(closeWorks());
            })};
  }

  // Presses back before the close control works (nothing happens), then holds
  // it once it works: the ad closes, and the held key never reaches the level.
  std::vector<Step> backOnAd(const std::function<void(bool)>& back) {
    std::vector<Step> s = showAd();
    append(s, {act([=] { back(true); }), waitFrames(2), act([=] { back(false); }), waitFrames(2), act([this] {
                 EXPECT_TRUE(adUp()) << "back closed the ad before its close control was up";
                 EXPECT_FALSE(paused());
               }),
               waitUntil([this] { return closeWorks(); }), act([=] { back(true); }), waitFrames(2),
               act([this] { EXPECT_FALSE(adUp()) << "back did not close the ad"; }), waitFrames(6), act([=, this] {
                 EXPECT_FALSE(paused()) << "the press that closed the ad paused the level";
                 back(false);
               }),
               waitFrames(3), act([this] {
                 EXPECT_FALSE(paused());
                 EXPECT_TRUE(live());
               })});
    return s;
  }

 private:
  std::shared_ptr<InterstitialAd> ad_;
};

TEST_F(AdBack, EscapeClosesAnAdOnlyOnceItsCloseControlIsUp) {
  std::vector<Step> s = takeControl();
  append(s, backOnAd([this](bool down) { key(SDL_SCANCODE_ESCAPE, down); }));
  // Escape is the level's again once let go: it pauses.
  append(s, {act([this] { tap(SDL_SCANCODE_ESCAPE); }), waitFrames(3), act([this] { EXPECT_TRUE(paused()); })});
  play(std::move(s));
}

TEST_F(AdBack, ThePadsBackClosesAnAdOnlyOnceItsCloseControlIsUp) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "no virtual pads: " << SDL_GetError();
  }
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  std::vector<Step> s = takeControl();
  append(s, backOnAd([joy](bool down) { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_BACK, down ? 1 : 0); }));
  play(std::move(s));
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace bt
