/*
 * Runs the audio device against SDL drivers chosen through environment variables, so no speaker is
 * needed. A sine file is synthesised, loaded as a clip and played; the tests then check channel
 * counts and logs, or read back the raw samples that the disk driver wrote and measure their peak.
 * The variables outlive a test within the process, so each test sets or clears the driver before
 * it creates a device. A recording is read only after the device has been destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "device/SdlAudioDevice.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt {
namespace {

// A mono 16-bit sine WAV, written by hand so the test needs no asset.
std::string writeSine(const test::TempDir& dir, const std::string& name, float seconds) {
  const std::string path = (dir / name).string();
  const int rate = 22050;
  const int n = static_cast<int>(rate * seconds);
  std::vector<std::int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    // The amplitude of 12000 stays well inside the 16-bit range and well above the 5000 that the
    // tests below take as audible.
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / rate));
  }
  std::ofstream out(path, std::ios::binary);
  // Writes the value's bytes in host order, which is what WAV expects on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(n * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out the 8 bytes up to and including itself. Half a second gives 11025
  // samples, 22050 data bytes and a size of 22086.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  // The format chunk: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes per
  // sample frame, bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return path;
}

TEST(DeviceSdlAudioTest, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
  // SDL knows no driver of this name, so opening the device fails on every machine and the
  // fallback has to step in.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  test::LogCapture logs;
  const test::TempDir dir("bt-audio");
  auto audio = SdlAudioDevice::create();
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->usingFallback());
  EXPECT_EQ(audio->driver(), "dummy");
  EXPECT_TRUE(logs.contains("no sound device", LogLevel::Warning));

  const ClipId clip = audio->loadClip(writeSine(dir, "beep.wav", 0.5f));
  ASSERT_TRUE(clip.valid());
  // Loading the same path again must give the same id, even though the file has just been
  // rewritten.
  EXPECT_EQ(audio->loadClip(writeSine(dir, "beep.wav", 0.5f)), clip);
  audio->playOneShot(clip, 0.8f);
  audio->playMusic(clip, true, 0.3f);
  EXPECT_EQ(audio->playingChannels(), 2);
  audio->stopMusic();
  EXPECT_EQ(audio->playingChannels(), 1);

  logs.expectError("can't load");
  EXPECT_FALSE(audio->loadClip((dir / "missing.wav").string()).valid());
  audio->playOneShot(ClipId{42});  // plays nothing, warns
  EXPECT_TRUE(logs.contains("unknown clip id", LogLevel::Warning));
}

TEST(DeviceSdlAudioTest, OpensOnWhateverThisMachineHas) {
  // Clears what an earlier test may have set, so that SDL picks the driver itself.
  unsetenv("SDL_AUDIODRIVER");
  auto audio = SdlAudioDevice::create();
  ASSERT_NE(audio, nullptr);  // a real device, or the silent fallback
  EXPECT_FALSE(audio->driver().empty());
  audio->setMasterMute(true);
  EXPECT_TRUE(audio->masterMuted());
}

TEST(DeviceSdlAudioTest, MoreOneShotsThanChannelsCutTheOldestButNeverTheMusic) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioSettings s;
  s.mixChannels = 4;  // music + 3 effects
  auto audio = SdlAudioDevice::create(s);
  ASSERT_NE(audio, nullptr);
  const test::TempDir dir("bt-audio");
  const ClipId clip = audio->loadClip(writeSine(dir, "long.wav", 2.0f));
  audio->playMusic(clip);
  // Music and six one-shots ask for seven channels. The two-second clip outlasts the loop, so the
  // count stops at 4 because the channels run out, not because sounds have ended.
  for (int i = 0; i < 6; ++i) audio->playOneShot(clip);
  EXPECT_EQ(audio->playingChannels(), 4);
}

// The disk driver writes the mixed output to a file: proof that the sound really played,
// and that muting silences it.
class DeviceSdlAudioDiskTest : public ::testing::TestWithParam<bool> {};

TEST_P(DeviceSdlAudioDiskTest, OutputCarriesTheSoundUnlessMuted) {
  const bool muted = GetParam();
  const test::TempDir dir("bt-audio");
  const std::string out = (dir / "played.raw").string();
  // Both variables must be set before create(), because SDL reads them while it opens the device.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    // The inner scope destroys the device, which stops the driver and closes its file before the
    // samples are read.
    auto audio = SdlAudioDevice::create();
    ASSERT_NE(audio, nullptr);
    if (audio->driver() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
    const ClipId clip = audio->loadClip(writeSine(dir, "tone.wav", 0.3f));
    // Muting comes before playing; otherwise a few loud samples could reach the file and the peak
    // would not be 0.
    audio->setMasterMute(muted);
    audio->playOneShot(clip, 1.0f);
    // Playback runs in real time, so the wait has to outlast the 0.3 second tone.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  std::ifstream in(out, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(data.size(), 1000u);
  int peak = 0;
  // Two bytes make one sample; the bound i + 1 drops an odd byte at the end.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    std::int16_t v;
    std::memcpy(&v, &data[i], 2);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  if (muted) EXPECT_EQ(peak, 0);
  else EXPECT_GT(peak, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceSdlAudioDiskTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "muted" : "audible"; });

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// The player's volumes scale what reaches the speaker, music and effects each on their own.
struct VolumeCase {
  const char* name;
  float music;
  float effects;
  bool playMusic;     // else a one-shot
  float expectedPeak;  // of the same sound at full volume
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class DeviceSdlAudioVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

// The loudest sample the disk driver wrote while `play` sounded for a moment.
int peakPlayed(const std::function<void(SdlAudioDevice&, ClipId)>& play, bool& skipped) {
  const test::TempDir dir("bt-audio");
  const std::string out = (dir / "played.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    auto audio = SdlAudioDevice::create();
    if (!audio || audio->driver() != "disk") {
      // GTEST_SKIP returns from a void function only, so this helper reports through the flag
      // instead. The caller must look at it before using the peak, since 0 would otherwise read as
      // silence.
      skipped = true;
      return 0;
    }
    play(*audio, audio->loadClip(writeSine(dir, "tone.wav", 0.3f)));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  std::ifstream in(out, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int peak = 0;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    std::int16_t v;
    std::memcpy(&v, &data[i], 2);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

TEST_P(DeviceSdlAudioVolumeTest, TheVolumeScalesItsOwnSoundsAlone) {
  const VolumeCase c = GetParam();
  auto playing = [&](float music, float effects) {
    // Captures by value, because music and effects are parameters of the outer lambda and are gone
    // by the time peakPlayed calls this one.
    return [=](SdlAudioDevice& audio, ClipId clip) {
      // Both volumes are set before the sound starts, so the whole recording is made at the volume
      // under test.
      audio.setMusicVolume(music);
      audio.setEffectsVolume(effects);
      if (c.playMusic) audio.playMusic(clip, true, 0.8f);
      else audio.playOneShot(clip, 0.8f);
    };
  };
  bool skipped = false;
  // The reference run uses the same clip and the same 0.8 gain, so the ratio of the peaks shows
  // the volume setting alone.
  const int full = peakPlayed(playing(1.0f, 1.0f), skipped);
  const int peak = peakPlayed(playing(c.music, c.effects), skipped);
  if (skipped) GTEST_SKIP() << "no disk audio driver in this SDL";
  // Also keeps the division below away from zero.
  ASSERT_GT(full, 5000);
  // Silence must be exact, while other volumes get some tolerance: with a full peak of 9600, half
  // volume passes from about 4512 to 5088.
  if (c.expectedPeak == 0.0f) EXPECT_EQ(peak, 0);
  else EXPECT_NEAR(float(peak) / float(full), c.expectedPeak, 0.03f);
}

// The two "Under" cases turn the other volume to zero and expect a full peak, which shows that
// music and effects don't scale each other.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceSdlAudioVolumeTest,
                         ::testing::Values(VolumeCase{"MusicHalf", 0.5f, 1.0f, true, 0.5f},
                                           VolumeCase{"MusicSilent", 0.0f, 1.0f, true, 0.0f},
                                           VolumeCase{"MusicUnderSilentEffects", 1.0f, 0.0f, true, 1.0f},
                                           VolumeCase{"EffectsHalf", 1.0f, 0.5f, false, 0.5f},
                                           VolumeCase{"EffectsSilent", 1.0f, 0.0f, false, 0.0f},
                                           VolumeCase{"EffectsUnderSilentMusic", 0.0f, 1.0f, false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bt

namespace bt {
namespace {

// A sound already playing follows the effects volume at once: loud before the change, silent after.
TEST(DeviceSdlAudioVolumeChangeTest, APlayingSoundFollowsTheEffectsVolume) {
  const test::TempDir dir("bt-audio");
  const std::string out = (dir / "played.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  // Declared outside the device's scope because its frequency and channel count are needed later
  // to turn time into bytes.
  SdlAudioSettings settings;
  {
    auto audio = SdlAudioDevice::create(settings);
    ASSERT_NE(audio, nullptr);
    if (audio->driver() != "disk") GTEST_SKIP() << "no disk audio driver in this SDL";
    // The clip lasts 3 seconds and the two waits only 0.8, so silence at the end can't come from
    // the sound running out.
    audio->playOneShot(audio->loadClip(writeSine(dir, "long.wav", 3.0f)), 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio->setEffectsVolume(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  std::ifstream in(out, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Bytes per second of 16-bit output; 44100 Hz in stereo would give 176400.
  const std::size_t perSecond = std::size_t(settings.frequency) * std::size_t(settings.channels) * 2;
  // With at least half a second recorded, the first and last fifths can't overlap and the
  // subtraction below can't wrap around.
  ASSERT_GT(data.size(), perSecond / 2);
  auto peak = [&](std::size_t from, std::size_t to) {
    int p = 0;
    // Rounds the start down to an even byte; from an odd one, each value would mix halves of two
    // neighbouring samples.
    for (std::size_t i = from & ~std::size_t(1); i + 1 < to && i + 1 < data.size(); i += 2) {
      std::int16_t v;
      std::memcpy(&v, &data[i], 2);
      p = std::max(p, std::abs(static_cast<int>(v)));
    }
    return p;
  };
  EXPECT_GT(peak(0, perSecond / 5), 5000) << "the first fifth of a second";
  // The volume drops about 0.3 seconds in and the recording goes on for about 0.5 more, so this
  // window leaves time for sound already buffered to drain.
  EXPECT_EQ(peak(data.size() - perSecond / 5, data.size()), 0) << "the last fifth of a second";
}

}  // namespace
}  // namespace bt
