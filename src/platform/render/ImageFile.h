#pragma once
// Reading and writing image files (PNG, and whatever else stb_image reads: JPEG, TGA, BMP).
// Device-independent, so headless runs load the same textures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/render/MeshData.h"

namespace bt {

// What an image may declare before it is decoded: a file of a few bytes can
// declare a picture that takes seconds and gigabytes to fill.
inline constexpr int kMaxImageSide = 8192;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(32) << 20;  // 8192 x 4096
inline constexpr std::size_t kMaxImageFileBytes = std::size_t(256) << 20;

// RGBA8, rows top to bottom. nullopt (logged with the reason) when it can't be read.
[[nodiscard]] std::optional<ImageData> loadImageFile(const std::string& path);
// The same from bytes in memory; nullopt with why set (nothing logged).
[[nodiscard]] std::optional<ImageData> decodeImage(std::span<const std::uint8_t> bytes, std::string& why);

// Writes an RGBA8 image (rows top to bottom) as PNG. False (logged) on failure.
[[nodiscard]] bool writePngFile(const std::string& path, const ImageData& image);

}  // namespace bt
