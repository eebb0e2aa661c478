#pragma once
// Sound output through SDL2_mixer.
//
// Opens the system's sound device; when there is none (no sound card, no server) it
// logs a warning and opens SDL's silent "dummy" driver instead, so the game runs the
// same everywhere. Music plays on a reserved mixer channel, one-shots on the others
// (the oldest is cut when all are busy).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace bt {

struct SdlAudioSettings {
  int frequency = 48000;
  int channels = 2;
  int bufferSamples = 1024;
  int mixChannels = 24;  // simultaneous one-shots + 1 for music
};

class SdlAudioDevice final : public IAudioDevice {
 public:
  // nullptr (logged) only when not even the dummy driver opens.
  [[nodiscard]] static std::unique_ptr<SdlAudioDevice> create(const SdlAudioSettings& settings = {});
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  [[nodiscard]] ClipId loadClip(const std::string& path) override;
  void playOneShot(ClipId clip, float volume = 1.0f) override;
  void playMusic(ClipId clip, bool loop = true, float volume = 1.0f) override;
  void stopMusic() override;
  void setMasterMute(bool muted) override;
  [[nodiscard]] bool masterMuted() const override { return muted_; }
  void setMusicVolume(float volume) override;
  void setEffectsVolume(float volume) override;

  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk", ...).
  [[nodiscard]] const std::string& driver() const { return driver_; }
  [[nodiscard]] bool usingFallback() const { return fallback_; }
  // Mixer channels playing now, music included.
  [[nodiscard]] int playingChannels() const;

 private:
  SdlAudioDevice() = default;
  Mix_Chunk* chunk(ClipId clip) const;

  std::vector<Mix_Chunk*> chunks_;  // ClipId.value - 1
  std::unordered_map<std::string, ClipId> byPath_;
  std::string driver_;
  bool fallback_ = false;
  bool muted_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  float musicClipVolume_ = 1.0f;
  std::vector<float> channelClipVolume_;  // each mixer channel's last one-shot, as asked
};

}  // namespace bt
