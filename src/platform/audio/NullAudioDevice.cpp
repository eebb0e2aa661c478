/*
 * Hands out clip ids and records calls as events instead of making sound. Play calls turn the id
 * back into its path first, so an unknown id adds no event and leaves the current music alone.
 */
#include "platform/audio/NullAudioDevice.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace bt {

ClipId NullAudioDevice::loadClip(const std::string& path) {
  if (path.empty()) {
    log::error("audio: empty clip path");
    return {};
  }
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  paths_.push_back(path);
  // Taken after the push, so the first path gets 1 and 0 stays free for none.
  const ClipId id{static_cast<std::uint32_t>(paths_.size())};
  byPath_.emplace(path, id);
  return id;
}

const std::string* NullAudioDevice::pathOf(ClipId clip) const {
  if (!clip.valid() || clip.value > paths_.size()) return nullptr;
  // Valid only until the next loadClip, whose push_back may move the strings.
  return &paths_[clip.value - 1];
}

void NullAudioDevice::record(AudioEventKind kind, const std::string& path, float volume,
                             bool loop) {
  // clearEvents doesn't reset nextOrder_, so order keeps rising across clears.
  events_.push_back({kind, path, std::clamp(volume, 0.0f, 1.0f), loop, muted_, nextOrder_++});
}

void NullAudioDevice::playOneShot(ClipId clip, float volume) {
  const std::string* p = pathOf(clip);
  if (!p) {
    log::warning("audio: one-shot with an unknown clip id " + std::to_string(clip.value));
    return;
  }
  record(AudioEventKind::OneShot, *p, volume, false);
}

void NullAudioDevice::playMusic(ClipId clip, bool loop, float volume) {
  const std::string* p = pathOf(clip);
  if (!p) {
    log::warning("audio: music with an unknown clip id " + std::to_string(clip.value));
    return;
  }
  record(AudioEventKind::Music, *p, volume, loop);
  music_ = *p;
}

void NullAudioDevice::stopMusic() {
  // Recorded even when no music is playing.
  record(AudioEventKind::StopMusic, {}, 0.0f, false);
  music_.clear();
}

int NullAudioDevice::playCount(const std::string& path) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
    // Muted one-shots count too, but not events dropped by clearEvents.
    return e.kind == AudioEventKind::OneShot && e.clipPath == path;
  }));
}

}  // namespace bt
