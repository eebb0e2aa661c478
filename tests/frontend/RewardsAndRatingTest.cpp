/*
 * Covers three separate pieces of the front end: coins paid for a watched ad, the star rating
 * dialog, and the camera that circles a target. Each has its own fixture. The coin tests run on
 * the ads world with objects made in code, while the other two load small JSON scenes. All of them
 * drive time by stepping the world and then read back preferences, active flags, opened links or
 * transforms.
 */
#include "ads/AdsFixture.h"
#include "frontend/RotateCamera.h"
#include "frontend/WatchVideo.h"
#include "FrontendFixture.h"
#include "level/GameManager.h"
#include "platform/scene/AudioSource.h"

namespace bt::test {
namespace {

// Rewarded coins against the local ads service.
struct RewardedCoins : AdsWorld {
  // The same store is handed to the world and read by the tests, so a payment can be checked
  // without going through the component.
  MemoryPrefStore prefs;
  WatchVideo* video = nullptr;
  GameObject* notAvailable = nullptr;
  GameObject* collected = nullptr;
  Text* coins = nullptr;

  // Needs a world that already exists, so call it after startWithLoadedAds() or build(). Both
  // popups are switched off first, so that an active one can only come from the component, and the
  // references are set before the closing step, the first in which the component takes part.
  void place() {
    world->setService<PrefStore>(&prefs);
    notAvailable = &world->createObject("NotAvailable");
    notAvailable->setActive(false);
    collected = &world->createObject("Collected");
    collected->setActive(false);
    GameObject& text = world->createObject("Coins");
    coins = &text.addComponent<Text>();
    GameObject& host = world->createObject("WatchVideo");
    video = &host.addComponent<WatchVideo>();
    video->NotAvailPopup = notAvailable->ref();
    video->collectedpopup = collected->ref();
    video->CoinsText = coins->ref<Text>();
    world->step(0.1);
  }
};

// The payment is added to what is there: 250 plus 1000 gives 1250, in the store and in the label
// alike. The ad is closed only after two seconds on screen, and the half second that follows
// leaves time for the reward to arrive.
TEST_F(RewardedCoins, AdWatchedToTheEndPaysExactly1000AndShowsTheBalance) {
  startWithLoadedAds();
  place();
  prefs.setInt(keys::TotalMoney, 250);
  video->watchvideo();
  EXPECT_EQ(onScreen(), AdvertManager::_rewardedInterstitialId);
  EXPECT_FALSE(notAvailable->activeSelf()) << "an ad is showing: nothing is unavailable";
  seconds(2.0);
  ASSERT_TRUE(services->pressClose());
  seconds(0.5);
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 1250);
  EXPECT_EQ(coins->text, "1250");
  EXPECT_TRUE(collected->activeSelf());
  EXPECT_FALSE(notAvailable->activeSelf());
}

// The same path with the close pressed after half a second. The reward depends on how long the ad
// ran, not on the ad having been opened or closed.
TEST_F(RewardedCoins, AdClosedEarlyPaysNothing) {
  startWithLoadedAds();
  place();
  video->watchvideo();
  seconds(0.5);
  ASSERT_TRUE(services->pressClose());
  seconds(0.5);
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 0);
  EXPECT_FALSE(collected->activeSelf());
}

// The service is built offline, so no ad can load. A full second passes before the checks, which
// also catches a popup or a payment that arrives late.
TEST_F(RewardedCoins, NoLoadedAdShowsTheNotAvailablePopupAndPaysNothing) {
  build(fastSettings(), /*offline=*/true);
  load(kManagerScene);
  world->step(0.1);
  place();
  video->watchvideo();
  seconds(1.0);
  EXPECT_TRUE(notAvailable->activeSelf());
  EXPECT_FALSE(collected->activeSelf());
  EXPECT_EQ(prefs.getInt(keys::TotalMoney), 0);
}

// The rating dialog after a level success.
const char* kRateScene = R"({"objects": [
  {"name": "GameManager", "components": [ {"type": "GameManager", "enabled": false} ]},
  {"id": "rate", "name": "RateBox", "components": [
     {"type": "RateUs", "fields": {"Submit_Btn": "submit", "Stars": ["s1", "s2", "s3", "s4", "s5"],
                                   "star_Panel": "stars", "feedback_Panel": "feedback"}} ],
   "children": [
     {"id": "stars", "name": "Stars", "children": [
       {"id": "s1", "name": "S1"}, {"id": "s2", "name": "S2"}, {"id": "s3", "name": "S3"},
       {"id": "s4", "name": "S4"}, {"id": "s5", "name": "S5"} ]},
     {"id": "submit", "name": "Submit", "components": [ {"type": "Button"} ]},
     {"id": "feedback", "name": "Feedback", "active": false} ]}
]})";

// The dialog's scene includes a disabled GameManager for it to refer to, and marksOn() counts the
// star objects that are active in the hierarchy, so a hidden star panel would count as zero.
struct Rating : FrontWorld {
  void open() {
    load(kRateScene);
    frames(1);
  }
  RateUs& dialog() { return the<RateUs>(); }
  int marksOn() {
    int n = 0;
    for (const char* s : {"S1", "S2", "S3", "S4", "S5"}) n += shown(s) ? 1 : 0;
    return n;
  }
};

// Every rating writes Rated and swaps the star panel for the feedback panel; only the link depends
// on the number, with 3 the highest that stays in the game. The store and the link list are
// emptied on each pass, otherwise the earlier ratings would satisfy the checks.
TEST_F(Rating, SubmittingOpensTheStoreOnlyForFourOrFiveStars) {
  for (int stars = 1; stars <= 5; ++stars) {
    SCOPED_TRACE(stars);
    prefs.deleteAll();
    links.opened.clear();
    open();
    dialog().PickStar(stars);
    dialog().SubmitRating();
    EXPECT_EQ(prefs.getInt(keys::Rated), 1);
    EXPECT_TRUE(shown("Feedback"));
    EXPECT_FALSE(shown("Stars"));
    if (stars > 3) {
      ASSERT_EQ(links.opened.size(), 1u);
      EXPECT_EQ(links.opened[0], "market://details?id=com.pellwick.burrowtide");
    } else {
      EXPECT_TRUE(links.opened.empty());
    }
  }
}

// The marks follow the latest pick in both directions: after 5 and then 2, the third to fifth must
// go out again. The submit button starts blocked, so no rating of zero can be sent.
TEST_F(Rating, SubmitWaitsForAPickAndALowerPickLeavesFewerMarks) {
  open();
  EXPECT_FALSE(object("Submit").getComponent<Button>()->isInteractable());
  EXPECT_EQ(marksOn(), 0);
  dialog().PickStar(5);
  EXPECT_EQ(marksOn(), 5);
  dialog().PickStar(2);
  EXPECT_EQ(marksOn(), 2);
  EXPECT_TRUE(shown("S2"));
  EXPECT_FALSE(shown("S3"));
  EXPECT_EQ(dialog().Rating, 2);
  EXPECT_TRUE(object("Submit").getComponent<Button>()->isInteractable());
}

TEST_F(Rating, LaterClosesTheDialogWithoutRating) {
  open();
  logs.allowAnyErrors();  // the cut-down game scene lacks the success panel's parts
  dialog().Later();
  EXPECT_FALSE(shown("RateBox"));
  // Tests for the key itself, since reading an absent integer would look the same as a stored 0.
  EXPECT_FALSE(prefs.hasKey(keys::Rated));
}

// The turntable.
const char* kTurnScene = R"({"objects": [
  {"id": "centre", "name": "Centre", "position": [1, 0, 2]},
  {"name": "Cam", "position": [1, 2, 6], "components": [
     {"type": "RotateCamera", "fields": {"target": "centre"}},
     {"type": "AudioSource", "enabled": false, "fields": {"playOnAwake": false}} ]}
]})";

struct Turntable : FrontWorld {};

// The camera starts 4 units from the centre on the ground plane, at offset (0, 4), and 2 units
// above it. After sixty frames of one sixtieth of a second, it must have moved 25 degrees along
// that circle.
TEST_F(Turntable, TurnsTwentyFiveDegreesASecondAtTheSameDistanceAndHeight) {
  load(kTurnScene);
  frames(1);
  GameObject& cam = object("Cam");
  const Vec3 before = cam.transform().position();
  const Vec3 forwardBefore = cam.transform().forward();
  seconds(1.0);
  const Vec3 after = cam.transform().position();
  const Vec3 centre{1, 0, 2};
  // Only x and z enter the angle and the radius, because the height is checked on its own. The arc
  // cosine gives an unsigned angle, so the check holds for either direction of turn.
  const Vec2 a{before.x - centre.x, before.z - centre.z}, b{after.x - centre.x, after.z - centre.z};
  const float degrees = glm::degrees(std::acos(glm::dot(glm::normalize(a), glm::normalize(b))));
  EXPECT_NEAR(degrees, 25.0f, 0.3f);
  EXPECT_NEAR(glm::length(b), glm::length(a), 1e-3f);
  EXPECT_NEAR(after.y, 2.0f, 1e-4f);
  const float turned = glm::degrees(std::acos(glm::dot(forwardBefore, cam.transform().forward())));
  EXPECT_NEAR(turned, 25.0f, 0.3f) << "the view turns with the position";
}

// The frames still run here, but with scaled time at zero they must not move the camera at all,
// hence the exact comparison.
TEST_F(Turntable, StandsStillAtTimeScaleZero) {
  load(kTurnScene);
  frames(1);
  world->setTimeScale(0.0f);
  const Vec3 before = object("Cam").transform().position();
  seconds(1.0);
  EXPECT_EQ(object("Cam").transform().position(), before);
}

// Reduced motion holds the menu's view still, and lets it turn again as soon as the switch is off.
TEST_F(Turntable, StandsStillWhileMotionIsReduced) {
  load(kTurnScene);
  frames(1);
  // Set after the component has started, so the switch has to be read while the scene runs.
  prefs.setInt(keys::ReduceMotion, 1);
  const Vec3 before = object("Cam").transform().position();
  seconds(1.0);
  EXPECT_EQ(object("Cam").transform().position(), before);
  prefs.setInt(keys::ReduceMotion, 0);
  seconds(1.0);
  // One second of turning at radius 4 moves the camera about 1.73 units in a straight line (2 × 4
  // × sin 12.5°), comfortably above the limit of 1.
  EXPECT_GT(glm::length(object("Cam").transform().position() - before), 1.0f);
}

// The scene leaves the AudioSource disabled, so with Sound at 0, which means on, the component
// itself must have enabled it.
TEST_F(Turntable, EnablesItsSoundOnlyWhenSoundIsOn) {
  for (const int sound : {0, 1}) {
    prefs.setInt(keys::Sound, sound);
    load(kTurnScene);
    frames(1);
    EXPECT_EQ(object("Cam").getComponent<AudioSource>()->enabled(), sound == 0) << sound;
  }
}

}  // namespace
}  // namespace bt::test
