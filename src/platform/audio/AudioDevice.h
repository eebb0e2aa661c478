#pragma once
// The sound output the game plays through: one-shot effects and one music track.
//
// Clips are loaded once (WAV) and played by id. An invalid or unknown id plays
// nothing (logged once per call site is the caller's business; the device logs).
// Volumes are 0..1 and clamped. Muting keeps everything playing silently, so
// unmuting resumes the music where it is. Main thread only.

#include <cstdint>
#include <string>

namespace bt {

struct ClipId {
  std::uint32_t value = 0;  // 0 = none
  [[nodiscard]] bool valid() const { return value != 0; }
  explicit operator bool() const { return valid(); }
  friend bool operator==(const ClipId&, const ClipId&) = default;
};

class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;

  // Loading the same path twice gives the same id. Invalid id (logged) on failure.
  [[nodiscard]] virtual ClipId loadClip(const std::string& path) = 0;
  virtual void playOneShot(ClipId clip, float volume = 1.0f) = 0;
  // Replaces the music that is playing.
  virtual void playMusic(ClipId clip, bool loop = true, float volume = 1.0f) = 0;
  virtual void stopMusic() = 0;
  virtual void setMasterMute(bool muted) = 0;
  [[nodiscard]] virtual bool masterMuted() const = 0;
  // The player's volumes, 0..1, over every clip's own volume: the music track, and
  // every one-shot (those playing already follow at once).
  virtual void setMusicVolume(float volume) = 0;
  virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace bt
