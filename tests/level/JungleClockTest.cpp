/*
 * Checks the clock that drives hour, weather, light, fireflies and rain sound in the jungle, and
 * the plain day light functions beneath it. The fixture builds a world with a null audio device,
 * loads a scene whose levels are switched off, and turns one on so that its LevelSky takes over
 * the clock. Tests then step simulated time or call set() directly, and read the outcome from the
 * Environment and from the audio device's play counts. A last test adds a UI system and a
 * preference store to follow the rain into the captions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "level/Captions.h"
#include "level/JungleClock.h"
#include "level/PrefKeys.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/ui/UiSystem.h"
#include "level/Register.h"
#include "platform/core/GameObject.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/World.h"
#include "platform/scene/WorldKit.h"
#include "platform/view/SceneRenderer.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

// The world is given pointers to the registry and the audio device, so both are declared before it
// and outlive it.
struct ClockScene : ::testing::Test {
  TypeRegistry types;
  NullAudioDevice audio;
  std::unique_ptr<World> world;
  LogCapture logs;
  ClockScene() {
    registerLevelComponents(types);
    types.add<Environment>("Environment");
    registerKitComponents(types);
    world = std::make_unique<World>(WorldSettings{"/assets", &types});
    world->setService<IAudioDevice>(&audio);
  }
  // Members are destroyed in reverse order, which would end the log capture before the world.
  // Resetting the world here lets its components go while the capture still exists.
  ~ClockScene() override { world.reset(); }
  // A jungle with its clock, a story level and the free level, both off until played.
  void load(const std::string& clockFields = R"("Hour": 10)") {
    // The clock's fields are spliced in with a comma after them, so the argument must hold at
    // least one field or the text is no longer valid JSON.
    const std::string text = R"({"objects": [
      {"name": "Environment", "components": [
        {"type": "Environment", "fields": {"sunIntensity": 1.1, "fogStart": 20, "fogEnd": 60}},
        {"type": "JungleClock", "fields": {)" + clockFields + R"(, "Fireflies": "flies", "RainSound": "rain"}}],
       "children": [{"id": "flies", "name": "Fireflies", "active": false},
                    {"id": "rain", "name": "RainSound", "components": [
                      {"type": "AudioSource", "fields": {"clip": "rain", "playOnAwake": false}}]}]},
      {"id": "story", "name": "Level6", "active": false, "components": [
        {"type": "LevelSky", "fields": {"Hour": 22.5, "Weather": "mist"}}]},
      {"id": "free", "name": "FreeLevel", "active": false, "components": [
        {"type": "LevelSky", "fields": {"Hour": 8, "Weather": "clear", "Running": true}}]}
    ]})";
    ASSERT_TRUE(world->loadSceneFromText(text, "clock.json"));
    // One step lets the components start and the clock write its light, so a test can read the
    // Environment straight after load().
    world->step(1.0 / 60.0);
  }
  void play(const char* level) {
    // The levels start inactive, so the search has to include inactive objects to find them.
    for (LevelSky* sky : world->findObjectsOfType<LevelSky>(true)) {
      if (sky->gameObject().name() == level) sky->gameObject().setActive(true);
    }
  }
  void minutes(double m) {
    // Thirty steps a second: 5 minutes are 9000 steps. Adding 0.5 rounds to the nearest count, so
    // a product just under a whole number does not lose a step.
    for (int i = 0, n = int(m * 60.0 * 30.0 + 0.5); i < n; ++i) world->step(1.0 / 30.0);
  }
  JungleClock& clock() { return *world->findObjectOfType<JungleClock>(); }
  Environment& env() { return *world->findObjectOfType<Environment>(); }
};

TEST_F(ClockScene, AStoryLevelKeepsItsHourAndWeather) {
  load();
  play("Level6");
  world->step(1.0 / 60.0);
  // The scene's clock was loaded with hour 10; the level's 22.5 and mist have replaced it.
  EXPECT_FLOAT_EQ(clock().hour(), 22.5f);
  EXPECT_EQ(clock().weather(), Weather::Mist);
  // Seven minutes would move a running clock by 8.4 hours, so a story level that ran by mistake
  // could not pass unnoticed.
  minutes(7.0);
  EXPECT_FLOAT_EQ(clock().hour(), 22.5f);
  EXPECT_EQ(clock().weather(), Weather::Mist);
  // Its night is in the scene's light: moonlit, with fireflies out.
  EXPECT_GT(env().toMoon.y, 0.0f);
  EXPECT_LT(env().toSun.y, 0.0f);
  EXPECT_GT(env().stars, 0.0f);
  EXPECT_GT(env().night, 0.9f) << "eyes catch the light";
  // findObject() passes over inactive objects. The fireflies are loaded switched off, so finding
  // them means the clock has switched them on.
  EXPECT_TRUE(world->findObject("Fireflies"));
}

TEST_F(ClockScene, FreeRoamRunsAWholeDayInTwentyMinutes) {
  load();
  play("FreeLevel");
  world->step(1.0 / 60.0);
  const float start = clock().hour();
  // 24 hours in 1200 seconds is 0.02 hours a second, so the single step since the level began
  // moves the clock by only about 0.0003.
  EXPECT_NEAR(start, 8.0f, 0.01f);
  minutes(5.0);  // a quarter of the day
  EXPECT_NEAR(clock().hour(), 14.0f, 0.05f);
  EXPECT_FALSE(world->findObject("Fireflies")) << "no fireflies by day";
  minutes(15.0);  // round to where it began, through the night
  // 15 minutes are 18 hours: 14 + 18 = 32, which wraps at 24 back to 8.
  EXPECT_NEAR(clock().hour(), start, 0.05f);
}

TEST_F(ClockScene, FreeRoamTurnsTheWeatherEveryFewMinutes) {
  load(R"("Hour": 10, "WeatherMinutes": 3)");
  play("FreeLevel");
  std::set<Weather> seen;
  Weather last = clock().weather();
  seen.insert(last);
  int changes = 0;
  for (int i = 0; i < 8; ++i) {
    // Looking every 1.5 minutes, half the time between turns, leaves room for at most one turn
    // between two looks, so none is missed in the count.
    minutes(1.5);
    const Weather now = clock().weather();
    if (now != last) ++changes;
    last = now;
    seen.insert(now);
  }
  // 12 minutes: a turn every 3, never to the weather it already had.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(seen.size(), 3u) << "clear, mist and rain all come round";
}

TEST_F(ClockScene, RainDarkensTheSkyAndWetsTheGround) {
  load(R"("Hour": 12, "Weather": "clear")");
  // Kept as plain numbers because env() returns the live component, which the calls to set() below
  // overwrite.
  const float clearTop = env().skyTop.r + env().skyTop.g + env().skyTop.b;
  const float clearFogEnd = env().fogEnd;
  EXPECT_FLOAT_EQ(env().rain, 0.0f);
  EXPECT_FLOAT_EQ(env().night, 0.0f) << "noon shows no eyeshine";
  // No step follows: set() has to update the Environment before it returns, rain and wetness at
  // full strength included.
  clock().set(12.0f, Weather::Rain, false);
  EXPECT_FLOAT_EQ(env().rain, 1.0f);
  EXPECT_FLOAT_EQ(env().wetness, 1.0f);
  EXPECT_LT(env().skyTop.r + env().skyTop.g + env().skyTop.b, clearTop);
  clock().set(12.0f, Weather::Mist, false);
  EXPECT_LT(env().fogEnd, clearFogEnd * 0.7f) << "mist closes in";
  EXPECT_FLOAT_EQ(env().rain, 0.0f);
}

// A roof 2 x 1 x 1 units on an object scaled by 2 and turned a quarter round:
// in metres from (11, 0, -2) to (13, 2, 2). The rain's roof is the one nearest
// the camera, and only while it rains.
TEST_F(ClockScene, TheRainKnowsTheRoofNearestTheCamera) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
      {"name": "Environment", "components": [
        {"type": "Environment"}, {"type": "JungleClock", "fields": {"Hour": 12, "Weather": "rain"}}]},
      {"name": "Eye", "position": [10, 1, 0], "components": [{"type": "Camera"}]},
      {"name": "Cave", "position": [12, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2], "components": [
        {"type": "RainShelter", "fields": {"Center": [0, 0.5, 0], "Size": [2, 1, 1]}}]},
      {"name": "FarShed", "position": [200, 0, 0], "components": [
        {"type": "RainShelter", "fields": {"Center": [0, 0.5, 0], "Size": [1, 1, 1]}}]}
    ]})", "roof.json"));
  world->step(1.0 / 60.0);
  // The camera at x = 10 is outside the cave, whose wall begins at x = 11. Cover is decided for
  // each point through the matrix, not by turning the rain down as a whole.
  EXPECT_FLOAT_EQ(env().rain, 1.0f) << "the camera's own place plays no part";
  ASSERT_TRUE(env().rainRoof);
  // The matrix takes a point in the world into the roof's own box, where inside means between -1
  // and 1 on each axis. It is copied because later steps replace the one in the Environment.
  const Mat4 roof = *env().rainRoof;
  struct Case {
    const char* where;
    Vec3 at;
    bool under;
  } cases[] = {
      {"the middle", {12, 1, 0}, true},
      {"near a corner", {12.9f, 1.9f, 1.9f}, true},
      {"just outside the mouth", {10.9f, 1, 0}, false},
      {"on top of the roof", {12, 2.1f, 0}, false},
      {"beside it, where the unturned box would reach", {13.5f, 1, 0}, false},
      {"under the far shed", {200, 0.5f, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The largest absolute coordinate decides. Near the corner, (12.9, 1.9, 1.9) is 0.9 of the
    // half width, 0.9 of the half height and 0.95 of the half length, so it is under; (13.5, 1, 0)
    // is 1.5 half widths out, though the unturned box would reach x = 14.
    const Vec3 q = glm::abs(Vec3(roof * glm::vec4(c.at, 1.0f)));
    EXPECT_EQ(std::max({q.x, q.y, q.z}) < 1.0f, c.under);
  }
  // Now 1 m from the shed's middle and 187 m from the cave's. Moving the camera does not call
  // set(), so a step is needed for the clock to choose again.
  world->findObject("Eye")->transform().setPosition({199, 1, 0});
  world->step(1.0 / 60.0);
  ASSERT_TRUE(env().rainRoof);
  EXPECT_LT(std::abs((*env().rainRoof * glm::vec4(200, 0.5f, 0, 1.0f)).x), 1.0f) << "now the shed's";
  clock().set(12.0f, Weather::Clear, false);
  // Dropped by set() itself, without a step, as the rain stops.
  EXPECT_FALSE(env().rainRoof);
}

// The one looping channel is the music's: rain must never take it.
TEST_F(ClockScene, RainIsHeardOverTheMusicWhileItRainsAndStopsWithIt) {
  load(R"("Hour": 12, "Weather": "clear")");
  // Music is started first so that the check of currentMusic() below would notice rain taking over
  // its channel.
  audio.playMusic(audio.loadClip("/assets/sounds/music_jungle.wav"));
  minutes(0.5);
  EXPECT_EQ(audio.playCount("/assets/sounds/rain.wav"), 0);
  clock().set(12.0f, Weather::Rain, false);
  minutes(1.0);
  // Played again as each clip ends: about ten in a minute, none overlapping much.
  EXPECT_GE(audio.playCount("/assets/sounds/rain.wav"), 10);
  EXPECT_LE(audio.playCount("/assets/sounds/rain.wav"), 11);
  EXPECT_EQ(audio.currentMusic(), "/assets/sounds/music_jungle.wav");
  clock().set(12.0f, Weather::Clear, false);
  // Counted after the change to clear weather, so that any further start, even one due at the end
  // of the current clip, shows as a difference.
  const int heard = audio.playCount("/assets/sounds/rain.wav");
  minutes(0.5);
  EXPECT_EQ(audio.playCount("/assets/sounds/rain.wav"), heard);
}

TEST(DayLight, HoursWrapAndWeatherWordsRoundTrip) {
  struct Case {
    // The result lies from 0 up to but not including 24: 24 becomes 0, 25.5 becomes 1.5 and -1
    // becomes 23. Not a number has no place on the dial and gives noon.
    float in, out;
  } hours[] = {{0.0f, 0.0f}, {23.5f, 23.5f}, {24.0f, 0.0f}, {25.5f, 1.5f}, {-1.0f, 23.0f},
               {std::numeric_limits<float>::quiet_NaN(), 12.0f}};
  for (const Case& c : hours) EXPECT_FLOAT_EQ(wrapHour(c.in), c.out) << c.in;
  for (Weather w : {Weather::Clear, Weather::Mist, Weather::Rain}) EXPECT_EQ(parseWeather(weatherName(w)), w);
  // An unknown word gives an empty result and not a default weather, so the caller can tell it
  // from a real one.
  EXPECT_FALSE(parseWeather("snow"));
}

TEST(DayLight, TheSunRisesInTheEastAndTheLightNeverComesFromBelow) {
  // East is +x. The sun is on the horizon at 6, high at 12 and on the -x side at 18.
  EXPECT_NEAR(dayLight(6.0f, Weather::Clear).toSun.y, 0.0f, 1e-4f);
  EXPECT_GT(dayLight(6.0f, Weather::Clear).toSun.x, 0.5f);
  EXPECT_GT(dayLight(12.0f, Weather::Clear).toSun.y, 0.8f);
  EXPECT_LT(dayLight(18.0f, Weather::Clear).toSun.x, -0.5f);
  // Quarter hours are exact in float, so this visits 96 times of day, the sunrise at 6 among them.
  for (float h = 0.0f; h < 24.0f; h += 0.25f) {
    const DayLight d = dayLight(h, Weather::Clear);
    // The direction is the way the light travels, so a negative y points down. Even with the sun
    // level with the horizon or below it, the light must keep this slope.
    EXPECT_LT(d.lightDirection.y, -0.2f) << h;
    EXPECT_GT(d.ambient.r + d.ambient.g + d.ambient.b, 0.9f) << "readable at " << h;
  }
}

}  // namespace
}  // namespace bt::test

namespace bt::test {
namespace {

// Rain is a sound that matters (it hides a scorpion's hiss): its caption comes
// once as it begins, not again with every clip, and again after a dry spell.
TEST(RainCaption, TellsOfTheRainOnceAsItBegins) {
  // Built by hand and not from ClockScene, because captions also need the UI components, a UI
  // system and the preference that turns them on.
  TypeRegistry types;
  registerLevelComponents(types);
  types.add<Environment>("Environment");
  registerKitComponents(types);
  registerUiComponents(types);
  NullAudioDevice audio;
  MemoryPrefStore prefs;
  prefs.setInt(keys::Captions, 1);
  auto world = std::make_unique<World>(WorldSettings{"/assets", &types});
  world->setService<IAudioDevice>(&audio);
  world->setService<PrefStore>(&prefs);
  UiSystem ui(*world);
  world->setService(&ui);
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera"}]},
    {"name": "Environment", "components": [{"type": "Environment"},
      {"type": "JungleClock", "fields": {"Hour": 12, "Weather": "clear", "RainSound": "rain"}}],
     "children": [{"id": "rain", "name": "RainSound", "components": [
       {"type": "AudioSource", "fields": {"clip": "rain", "playOnAwake": false}}]}]},
    {"name": "Captions", "components": [{"type": "Canvas"},
      {"type": "Captions", "fields": {"lines": ["l0", "l1", "l2"], "holdSeconds": 4, "fadeSeconds": 1}}],
     "children": [
       {"id": "l0", "name": "L0", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"}]},
       {"id": "l1", "name": "L1", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"}]},
       {"id": "l2", "name": "L2", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
  ]})",
                                        "rain.json"));
  // 0.5 seconds make 15 steps. The line holds for 4 seconds and fades for 1, so it is still shown
  // after half a second and long gone after twenty.
  auto seconds = [&](double s) {
    for (int i = 0, n = int(s * 30.0); i < n; ++i) world->step(1.0 / 30.0);
  };
  auto lines = [&] { return world->findObjectOfType<Captions>()->shownLines(); };
  auto& clock = *world->findObjectOfType<JungleClock>();
  seconds(1.0);
  EXPECT_TRUE(lines().empty());
  clock.set(12.0f, Weather::Rain, false);
  seconds(0.5);
  EXPECT_EQ(lines(), std::vector<std::string>{"Rain falling"});
  seconds(20.0);  // clips go on playing; the line has faded and stays gone
  // Several clips have started by now, so the empty list below shows that a repeated clip brings
  // no new caption.
  EXPECT_GE(audio.playCount("/assets/sounds/rain.wav"), 3);
  EXPECT_TRUE(lines().empty());
  clock.set(12.0f, Weather::Clear, false);
  seconds(1.0);
  clock.set(12.0f, Weather::Rain, false);
  seconds(0.5);
  EXPECT_EQ(lines(), std::vector<std::string>{"Rain falling"}) << "a new shower is told again";
  // The UI system was declared after the world and would be destroyed first. Ending the world here
  // lets its components go while the UI, the store and the audio device are still there.
  world.reset();
}

}  // namespace
}  // namespace bt::test
