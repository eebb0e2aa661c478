#pragma once
// A sound emitter on a scene object, played through the world's IAudioDevice.
//
// A source plays nothing while it is disabled, its object is off, or `mute` is
// set: PlayOneShot and Play are then ignored. A looping source is music: it
// takes the device's single music track (the last looping source to play owns
// it); a non-looping Play() is a one-shot of `clip`. Disabling a source that
// owns the music stops it; enabling a playOnAwake source again starts it from
// the beginning. Setting `mute` on a playing music source stops the track and
// clearing it restarts the track (the device has no per-track volume).

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/AudioClip.h"

namespace bt {

class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1.0f;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = true;

  // One sound at `volumeScale` x `volume`, alongside anything else playing.
  void PlayOneShot(const AudioClip& sound, float volumeScale = 1.0f);
  void Play();
  void Stop();
  // This source owns the music track now.
  [[nodiscard]] bool isPlaying() const;

  static void reflect(Reflector<AudioSource>& r);

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  [[nodiscard]] bool audible() const;
  IAudioDevice* device() const;
  void startMusic(IAudioDevice& d);
  bool playingMusic_ = false;  // we asked for the track and it may still be ours
  bool mutedWhilePlaying_ = false;
};

}  // namespace bt
