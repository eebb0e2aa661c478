/*
 * Loads and saves images through stb, with ImageData holding four tightly packed bytes per pixel;
 * both directions log a failure and report it in the return value.
 */
#include "platform/render/ImageFile.h"

#include <cstring>

// Private copies of the stb functions: tinygltf's shared library carries its own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/log/Log.h"

namespace bt {

std::optional<ImageData> loadImageFile(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The last argument makes stb convert to four channels whatever the file holds; channels
  // receives the file's own count, so the size below uses 4.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    log::error("image: can't read " + path + ": " + stbi_failure_reason());
    return std::nullopt;
  }
  ImageData img;
  img.width = w;
  img.height = h;
  img.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return img;
}

bool writePngFile(const std::string& path, const ImageData& image) {
  // stb gets only a pointer and the dimensions, not the vector's length, so a 2x2 image must bring
  // exactly 16 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    log::error("image: nothing valid to write to " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    log::error("image: can't write " + path);
    return false;
  }
  return true;
}

}  // namespace bt
