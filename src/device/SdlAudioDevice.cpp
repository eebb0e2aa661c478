/*
 * Opens SDL_mixer and plays loaded clips on its channels. create() settles on a driver and divides
 * the channels, loadClip() turns a path into an id, and the play calls turn that id back into a
 * chunk. What a channel gets is the clip's own volume times the music or effects volume; both
 * factors are stored so that either can change while a clip plays.
 */
#include "device/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"

namespace bt {

namespace {

constexpr int kMusicChannel = 0;
// Only one-shot channels carry this tag, so looking for the oldest one can't return the music
// channel.
constexpr int kEffectsGroup = 1;

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too: Mix_Volume
// takes a negative value as a query and would leave the volume as it was.
int mixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Leaves either both the subsystem and the mixer open or neither, so it can be called again after
// a failure.
bool openMixer(const SdlAudioSettings& s, std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(s.frequency, AUDIO_S16SYS, s.channels, s.bufferSamples) != 0) {
    reason = Mix_GetError();
    // Undoes the init above, so that a second attempt chooses its driver afresh from the hint.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// No sound card and no sound server: trying ALSA then only fills the terminal
// with alsa-lib's complaints before the dummy driver takes over anyway.
bool surelySilentMachine() {
  if (std::getenv("SDL_AUDIODRIVER")) return false;  // the user chose
  namespace fs = std::filesystem;
  // With an error code, exists() reports an unreadable path as false instead of throwing.
  std::error_code ec;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    if (fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec)) {
      return false;
    }
  }
  std::ifstream cards("/proc/asound/cards");
  if (!cards) return true;
  std::string first;
  std::getline(cards, first);
  return first.find("no soundcards") != std::string::npos;
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::create(const SdlAudioSettings& settings) {
  std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
  std::string reason;
  if (surelySilentMachine()) {
    log::warning("audio: no sound card or sound server found; playing silently");
    // SDL reads this hint when audio starts up, so it has to be set before openMixer().
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    dev->fallback_ = true;
  }
  if (!openMixer(settings, reason)) {
    // SDL doesn't fall back by itself; the override beats an SDL_AUDIODRIVER that failed.
    log::warning("audio: no sound device (" + reason + "); playing silently");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!openMixer(settings, reason)) {
      log::error("audio: even the dummy driver failed: " + reason);
      return nullptr;
    }
    dev->fallback_ = true;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  dev->driver_ = driver ? driver : "";
  // At least two channels: one for music and one for effects.
  const int channels = Mix_AllocateChannels(std::max(settings.mixChannels, 2));
  // Indexed by channel number and sized by what the mixer really allocated. Entry 0 goes unused,
  // as music keeps its volume in musicClipVolume_.
  dev->channelClipVolume_.assign(std::size_t(channels), 1.0f);
  Mix_ReserveChannels(1);  // channel 0 only ever plays music
  // The reservation makes Mix_PlayChannel(-1, ...) skip channel 0; the group covers the rest, 1 to
  // 23 when there are 24.
  Mix_GroupChannels(1, channels - 1, kEffectsGroup);
  log::info("audio: SDL_mixer on the " + dev->driver_ + " driver");
  return dev;
}

SdlAudioDevice::~SdlAudioDevice() {
  // Playback stops before the chunks it reads are freed, and they are freed while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Lifts the dummy override, so a later audio start sees the user's own driver choice again.
  if (fallback_) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

// Paths are cached exactly as spelled. A failed load isn't remembered, so the next call tries
// again.
ClipId SdlAudioDevice::loadClip(const std::string& path) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) {
    log::error("audio: can't load " + path + ": " + Mix_GetError());
    return {};
  }
  // The mixer keeps its whole conversion buffer, which for our 22 kHz mono
  // clips is many times the samples it holds (40 MB for the music).
  if (c->allocated && c->alen > 0) {
    // If the shrink fails, the old block is still valid and stays in use.
    if (void* fitted = SDL_realloc(c->abuf, c->alen)) c->abuf = static_cast<Uint8*>(fitted);
  }
  chunks_.push_back(c);
  // Taken after the push, so the first clip is 1 and chunk() subtracts one. Ids hold for the
  // device's lifetime because chunks_ only grows.
  const ClipId id{static_cast<std::uint32_t>(chunks_.size())};
  byPath_.emplace(path, id);
  return id;
}

Mix_Chunk* SdlAudioDevice::chunk(ClipId clip) const {
  if (!clip.valid() || clip.value > chunks_.size()) {
    log::warning("audio: unknown clip id " + std::to_string(clip.value));
    return nullptr;
  }
  return chunks_[clip.value - 1];
}

void SdlAudioDevice::playOneShot(ClipId clip, float volume) {
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  int ch = Mix_PlayChannel(-1, c, 0);
  if (ch < 0) {
    // Every channel is busy: cut the one that has played longest.
    const int oldest = Mix_GroupOldest(kEffectsGroup);
    if (oldest >= 0) {
      Mix_HaltChannel(oldest);
      ch = Mix_PlayChannel(oldest, c, 0);
    }
  }
  if (ch >= 0) {
    // Stored without the effects factor, so setEffectsVolume() can work out the product again.
    if (std::size_t(ch) < channelClipVolume_.size()) channelClipVolume_[std::size_t(ch)] = volume;
    // A reused channel still has its previous clip's volume, so it is set on every play.
    Mix_Volume(ch, mixVolume(volume * effectsVolume_));
  }
}

void SdlAudioDevice::playMusic(ClipId clip, bool loop, float volume) {
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  // Reached only with a known clip: a bad id leaves the current music playing.
  Mix_HaltChannel(kMusicChannel);
  musicClipVolume_ = volume;
  Mix_Volume(kMusicChannel, mixVolume(volume * musicVolume_));
  if (Mix_PlayChannel(kMusicChannel, c, loop ? -1 : 0) < 0) {
    log::warning(std::string("audio: music didn't start: ") + Mix_GetError());
  }
}

void SdlAudioDevice::stopMusic() { Mix_HaltChannel(kMusicChannel); }

void SdlAudioDevice::setMasterMute(bool muted) {
  muted_ = muted;
  // The master volume is separate from the channel volumes, so unmuting brings each one back
  // unchanged, and clips run on silently meanwhile.
  Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

// The app hands the volumes over every frame; the mixer is only told of a change.
void SdlAudioDevice::setMusicVolume(float volume) {
  // Clamped before the comparison, so a steady 1.5 counts as an unchanged 1.0.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == musicVolume_) return;
  musicVolume_ = volume;
  Mix_Volume(kMusicChannel, mixVolume(musicClipVolume_ * musicVolume_));
}

void SdlAudioDevice::setEffectsVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == effectsVolume_) return;
  effectsVolume_ = volume;
  // Starts at 1 to leave music alone; one-shots already playing change at once.
  for (std::size_t ch = 1; ch < channelClipVolume_.size(); ++ch) {
    Mix_Volume(int(ch), mixVolume(channelClipVolume_[ch] * effectsVolume_));
  }
}

int SdlAudioDevice::playingChannels() const { return Mix_Playing(-1); }

}  // namespace bt
