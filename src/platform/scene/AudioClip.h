#pragma once
// A sound by asset name: "click" is assets/sounds/click.wav. Loaded through the
// audio device the first time it plays, then kept by id for that device.

#include <filesystem>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/FieldCodec.h"

namespace bt {

class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::string name) : name_(std::move(name)) {}

  [[nodiscard]] const std::string& name() const { return name_; }
  explicit operator bool() const { return !name_.empty(); }
  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.name_ == b.name_; }

  // The file under the asset dir; ".wav" is added when the name has no extension.
  [[nodiscard]] std::filesystem::path path(const std::filesystem::path& assetDir) const;
  // Loads on first use with this device; an invalid id (the device logs why) when it can't.
  [[nodiscard]] ClipId resolve(IAudioDevice& device, const std::filesystem::path& assetDir) const;

  // A name (string), or null for none.
  static FieldError fromScene(const nlohmann::json& v, AudioClip& out, FieldReadContext& ctx);

 private:
  std::string name_;
  mutable const IAudioDevice* loadedWith_ = nullptr;
  mutable ClipId id_{};
};

}  // namespace bt
