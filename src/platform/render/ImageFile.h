#pragma once
// Reading and writing image files (PNG, and whatever else stb_image reads: JPEG, TGA, BMP).
// Device-independent, so headless runs load the same textures.

#include <optional>
#include <string>

#include "platform/render/MeshData.h"

namespace bt {

// RGBA8, rows top to bottom. nullopt (logged with the reason) when it can't be read.
[[nodiscard]] std::optional<ImageData> loadImageFile(const std::string& path);

// Writes an RGBA8 image (rows top to bottom) as PNG. False (logged) on failure.
[[nodiscard]] bool writePngFile(const std::string& path, const ImageData& image);

}  // namespace bt
