/*
 * Checks when audio sources start, stop and stay silent, using a device that records plays as
 * events. Each test builds sources in a world whose audio service is that device, then reads the
 * device's events, its play counts or its current music track. Clip names turn into paths below
 * the world's asset folder, so expected values are full paths such as /assets/sounds/bite.wav.
 * Looping sources take the music track, while the others show up as plain plays.
 */
#include <gtest/gtest.h>

#include "platform/audio/NullAudioDevice.h"
#include "platform/core/World.h"
#include "platform/scene/AudioSource.h"
#include "platform/scene/WorldKit.h"
#include "support/LogCapture.h"

namespace bt::test {
namespace {

struct AudioFixture : ::testing::Test {
  // Declared before the world, like the device, so that both outlive it: the world is given
  // pointers to them.
  TypeRegistry types;
  LogCapture logs;
  NullAudioDevice device;
  std::unique_ptr<World> world;

  AudioFixture() {
    registerKitComponents(types);
    world = std::make_unique<World>(WorldSettings{"/assets", &types});
    world->setService<IAudioDevice>(&device);
  }
  // The object is off while the component is added and set up, because switching it on is what
  // makes playOnAwake take effect. With the default of false, a test sees only the plays it asks
  // for.
  AudioSource& source(const std::string& name, bool playOnAwake = false) {
    auto& o = world->createObject(name);
    o.setActive(false);
    auto& s = o.addComponent<AudioSource>();
    s.playOnAwake = playOnAwake;
    o.setActive(true);
    return s;
  }
  std::size_t oneShots() const { return std::size_t(device.playCount("/assets/sounds/bite.wav")); }
};

TEST_F(AudioFixture, OneShotsPlayTheNamedSoundAtTheSourceVolumeTimesTheScale) {
  auto& s = source("player");
  s.volume = 0.5f;
  // 0.5 x 0.8 gives the 0.4 expected below. A name without an extension gets .wav, while click.ogg
  // keeps its own.
  s.PlayOneShot(AudioClip("bite"), 0.8f);
  s.PlayOneShot(AudioClip("click.ogg"), 1.0f);
  ASSERT_EQ(device.events().size(), 2u);
  EXPECT_EQ(device.events()[0].clipPath, "/assets/sounds/bite.wav");
  EXPECT_FLOAT_EQ(device.events()[0].volume, 0.4f);
  EXPECT_EQ(device.events()[1].clipPath, "/assets/sounds/click.ogg");
}

TEST_F(AudioFixture, ADisabledMutedOrSwitchedOffSourcePlaysNothing) {
  struct Case {
    const char* what;
    void (*gate)(AudioSource&);
    void (*ungate)(AudioSource&);
  };
  const Case cases[] = {
      {"disabled", [](AudioSource& s) { s.setEnabled(false); }, [](AudioSource& s) { s.setEnabled(true); }},
      {"muted", [](AudioSource& s) { s.mute = true; }, [](AudioSource& s) { s.mute = false; }},
      {"object off", [](AudioSource& s) { s.gameObject().setActive(false); },
       [](AudioSource& s) { s.gameObject().setActive(true); }},
  };
  for (const Case& c : cases) {
    // The count must restart here, as the case before left one play of the same sound.
    device.clearEvents();
    auto& s = source(c.what);
    s.clip = AudioClip("bite");
    c.gate(s);
    s.PlayOneShot(AudioClip("bite"), 1.0f);
    s.Play();
    EXPECT_EQ(oneShots(), 0u) << c.what;
    // Opening the gate must not make up for the refused calls: one new PlayOneShot, one play.
    c.ungate(s);
    s.PlayOneShot(AudioClip("bite"), 1.0f);
    EXPECT_EQ(oneShots(), 1u) << c.what;
  }
}

TEST_F(AudioFixture, NoDeviceOrNoClipIsSilentAndHarmless) {
  auto& s = source("a");
  s.Play();                        // no clip
  s.PlayOneShot(AudioClip(), 1.0f);
  world->setService<IAudioDevice>(nullptr);
  s.clip = AudioClip("bite");
  s.Play();
  s.PlayOneShot(AudioClip("bite"), 1.0f);
  EXPECT_TRUE(device.events().empty());
}

TEST_F(AudioFixture, LoopingMusicFollowsTheSourcesEnabledFlag) {
  auto& o = world->createObject("MusicOn");
  o.setActive(false);
  auto& music = o.addComponent<AudioSource>();
  music.clip = AudioClip("music_jungle");
  music.loop = true;
  music.volume = 0.7f;
  o.setActive(true);  // playOnAwake
  EXPECT_EQ(device.currentMusic(), "/assets/sounds/music_jungle.wav");
  EXPECT_TRUE(music.isPlaying());
  ASSERT_FALSE(device.events().empty());
  EXPECT_TRUE(device.events().back().loop);
  EXPECT_FLOAT_EQ(device.events().back().volume, 0.7f);

  music.setEnabled(false);  // "music_off"
  EXPECT_EQ(device.currentMusic(), "");
  EXPECT_FALSE(music.isPlaying());
  music.setEnabled(true);  // "music_on": starts again
  EXPECT_EQ(device.currentMusic(), "/assets/sounds/music_jungle.wav");
}

TEST_F(AudioFixture, StoppingASourceThatLostTheTrackLeavesTheNewMusicAlone) {
  auto& menu = source("menu");
  menu.clip = AudioClip("music_jungle");
  menu.loop = true;
  menu.Play();
  auto& level = source("level");
  level.clip = AudioClip("ambience_jungle");
  level.loop = true;
  // There is one music track, so this takes it from menu, which then counts as not playing.
  level.Play();
  EXPECT_FALSE(menu.isPlaying());
  world->destroyNow(menu.gameObject());
  EXPECT_EQ(device.currentMusic(), "/assets/sounds/ambience_jungle.wav");
  EXPECT_TRUE(level.isPlaying());
}

TEST_F(AudioFixture, MutingPlayingMusicStopsItAndUnmutingStartsItAgain) {
  auto& s = source("m");
  s.clip = AudioClip("music_jungle");
  s.loop = true;
  s.Play();
  world->step(1.0 / 60.0);
  s.mute = true;
  // mute is a plain field, so music that is already playing follows the change in a world step.
  world->step(1.0 / 60.0);
  EXPECT_EQ(device.currentMusic(), "");
  s.mute = false;
  world->step(1.0 / 60.0);
  EXPECT_EQ(device.currentMusic(), "/assets/sounds/music_jungle.wav");
}

TEST_F(AudioFixture, SourcesLoadFromSceneDataAndOneShotSourcesPlayOnAwake) {
  ASSERT_TRUE(world->loadSceneFromText(R"({"objects": [
    {"name": "Music", "components": [
      {"type": "AudioSource", "fields": {"clip": "music_jungle", "loop": true, "volume": 0.5}} ]},
    {"name": "Sting", "components": [ {"type": "AudioSource", "fields": {"clip": "success"}} ]},
    {"name": "Quiet", "components": [ {"type": "AudioSource", "fields": {"clip": null, "playOnAwake": false}} ]}
  ]})"));
  // Music and Sting don't mention playOnAwake, so its default starts them; Quiet has no clip and
  // adds no event, which leaves two.
  EXPECT_EQ(device.currentMusic(), "/assets/sounds/music_jungle.wav");
  EXPECT_EQ(device.playCount("/assets/sounds/success.wav"), 1);
  EXPECT_EQ(device.events().size(), 2u);
}

TEST_F(AudioFixture, AClipIsLoadedOncePerDevice) {
  AudioClip clip("bite");
  NullAudioDevice other;
  const ClipId a = clip.resolve(device, "/assets");
  // The same device gives back the same id; a second device resolves the clip for itself.
  EXPECT_EQ(clip.resolve(device, "/assets"), a);
  EXPECT_TRUE(clip.resolve(other, "/assets").valid());
  EXPECT_FALSE(AudioClip().resolve(device, "/assets").valid());
}

}  // namespace
}  // namespace bt::test
