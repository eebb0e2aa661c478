#pragma once
// A silent audio device that records every call, for headless runs and tests.
// loadClip never touches the disk: any non-empty path gets an id.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace bt {

enum class AudioEventKind { OneShot, Music, StopMusic };

struct AudioEvent {
  AudioEventKind kind = AudioEventKind::OneShot;
  std::string clipPath;  // empty for StopMusic
  float volume = 0.0f;   // as asked, clamped to 0..1
  bool loop = false;     // Music only
  bool muted = false;    // master mute at the time of the call
  std::uint64_t order = 0;  // 0, 1, 2 ... across all events
};

class NullAudioDevice final : public IAudioDevice {
 public:
  [[nodiscard]] ClipId loadClip(const std::string& path) override;
  void playOneShot(ClipId clip, float volume = 1.0f) override;
  void playMusic(ClipId clip, bool loop = true, float volume = 1.0f) override;
  void stopMusic() override;
  void setMasterMute(bool muted) override { muted_ = muted; }
  [[nodiscard]] bool masterMuted() const override { return muted_; }
  void setMusicVolume(float volume) override { musicVolume_ = volume; }
  void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
  [[nodiscard]] float musicVolume() const { return musicVolume_; }
  [[nodiscard]] float effectsVolume() const { return effectsVolume_; }

  [[nodiscard]] const std::vector<AudioEvent>& events() const { return events_; }
  // Path of the music playing now, empty when none.
  [[nodiscard]] const std::string& currentMusic() const { return music_; }
  // How many one-shots of this path were played.
  [[nodiscard]] int playCount(const std::string& path) const;
  void clearEvents() { events_.clear(); }

 private:
  const std::string* pathOf(ClipId clip) const;
  void record(AudioEventKind kind, const std::string& path, float volume, bool loop);

  std::vector<std::string> paths_;
  std::unordered_map<std::string, ClipId> byPath_;
  std::vector<AudioEvent> events_;
  std::uint64_t nextOrder_ = 0;
  std::string music_;
  bool muted_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace bt
