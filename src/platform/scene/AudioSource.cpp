/*
 * Turns a sound name into a device clip id and plays it either as a one-shot or as the device's
 * single music track. AudioSource fetches the device from the world, has its AudioClip resolve an
 * id, then starts playback. A static map from device to source records who holds the music, so a
 * source checks both its own flag and that map before it claims to be playing. update() turns
 * changes of `mute` into a stop or a restart.
 */
#include "platform/scene/AudioSource.h"

#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace bt {

// ---------------------------------------------------------------- clip

std::filesystem::path AudioClip::path(const std::filesystem::path& assetDir) const {
  std::filesystem::path p = assetDir / "sounds" / name_;
  if (!p.has_extension()) p += ".wav";
  return p;
}

ClipId AudioClip::resolve(IAudioDevice& device, const std::filesystem::path& assetDir) const {
  if (name_.empty()) return {};
  // The device is remembered even when the load fails, so a missing file is tried once with that
  // device and not at every play. A different device triggers a new load, since ids belong to the
  // device that issued them.
  if (loadedWith_ != &device) {
    id_ = device.loadClip(path(assetDir).string());
    loadedWith_ = &device;
  }
  return id_;
}

FieldError AudioClip::fromScene(const nlohmann::json& v, AudioClip& out, FieldReadContext&) {
  if (v.is_null()) {
    out = AudioClip();
    return std::nullopt;
  }
  if (!v.is_string()) return detail::typeError("a sound name", v);
  out = AudioClip(v.get<std::string>());
  return std::nullopt;
}

// ---------------------------------------------------------------- source

namespace {
// Which source holds each device's music track. Keyed by device, so worlds with
// their own devices don't meet; the value is a token, never dereferenced.
std::unordered_map<const IAudioDevice*, const AudioSource*>& musicOwners() {
  static std::unordered_map<const IAudioDevice*, const AudioSource*> owners;
  return owners;
}
}  // namespace

IAudioDevice* AudioSource::device() const { return world().service<IAudioDevice>(); }

bool AudioSource::audible() const { return isActiveAndEnabled() && !mute; }

void AudioSource::PlayOneShot(const AudioClip& sound, float volumeScale) {
  if (!audible() || !sound) return;
  IAudioDevice* d = device();
  if (!d) return;
  if (const ClipId id = sound.resolve(*d, world().assetDir())) d->playOneShot(id, volume * volumeScale);
}

void AudioSource::startMusic(IAudioDevice& d) {
  const ClipId id = clip.resolve(d, world().assetDir());
  if (!id) return;
  d.playMusic(id, true, volume);
  // Overwriting the entry takes the track from the previous owner. That source keeps its
  // playingMusic_ flag, but its isPlaying() turns false because the map no longer names it.
  musicOwners()[&d] = this;
  playingMusic_ = true;
}

void AudioSource::Play() {
  if (!audible() || !clip) return;
  IAudioDevice* d = device();
  if (!d) return;
  if (loop) {
    startMusic(*d);
  } else if (const ClipId id = clip.resolve(*d, world().assetDir())) {
    d->playOneShot(id, volume);
  }
}

bool AudioSource::isPlaying() const {
  if (!playingMusic_) return false;
  IAudioDevice* d = device();
  auto& owners = musicOwners();
  auto it = d ? owners.find(d) : owners.end();
  return it != owners.end() && it->second == this;
}

void AudioSource::Stop() {
  // Only the current owner may stop the track; otherwise disabling a source that lost it would
  // silence the source that took over.
  if (isPlaying()) {
    IAudioDevice* d = device();
    d->stopMusic();
    musicOwners().erase(d);
  }
  playingMusic_ = false;
  mutedWhilePlaying_ = false;
}

void AudioSource::onEnable() {
  if (playOnAwake) Play();
}

void AudioSource::onDisable() { Stop(); }

void AudioSource::update() {
  if (mute && isPlaying()) {
    Stop();
    // Set after Stop(), which clears this flag. In the other order, unmuting would not restart the
    // music.
    mutedWhilePlaying_ = true;
  } else if (!mute && mutedWhilePlaying_) {
    mutedWhilePlaying_ = false;
    Play();
  }
}

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("mute", &AudioSource::mute)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

}  // namespace bt
