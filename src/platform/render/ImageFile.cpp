#include "platform/render/ImageFile.h"

#include <cstring>
#include <fstream>
#include <vector>

// Private copies of the stb functions: tinygltf's shared library carries its own.
// PNG alone: every picture the game ships is one, and each other decoder is more
// code for a file from disk to reach (the fuzzer found the PNM one overflowing).
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/log/Log.h"

namespace bt {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// A PNG without its empty IDAT chunks and without a chunk that overruns the
// file (and what follows it), or nothing when it has neither. An empty IDAT
// carries no data, and stb_image copies one into a buffer it has not made yet
// (a null pointer to memcpy); for an overrunning one it first makes a buffer of
// the length declared, up to 2 GB, before it finds the bytes missing. Without
// them the decoder reports the file as cut short.
std::optional<std::vector<std::uint8_t>> cleanedPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t at = 8, kept = 0;  // bytes [kept, at) are still to be copied
  bool cut = false;              // a chunk overran the file: it and the rest are dropped
  while (bytes.size() - at >= 8) {
    const std::uint32_t length = bigEndian32(bytes.data() + at);
    const bool emptyIdat = length == 0 && std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0;
    if (bytes.size() - at < 12 || length > bytes.size() - at - 12) {
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(kept), bytes.begin() + std::ptrdiff_t(at));
      cut = true;
      break;
    }
    if (emptyIdat) {
      if (out.empty()) out.reserve(bytes.size());
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(kept), bytes.begin() + std::ptrdiff_t(at));
      kept = at + 12;
    }
    at += 12 + std::size_t(length);
  }
  if (cut) return out;
  if (kept == 0) return std::nullopt;
  out.insert(out.end(), bytes.begin() + std::ptrdiff_t(kept), bytes.end());
  return out;
}

}  // namespace

std::optional<ImageData> decodeImage(std::span<const std::uint8_t> bytes, std::string& why) {
  if (bytes.empty()) {
    why = "empty file";
    return std::nullopt;
  }
  if (bytes.size() > kMaxImageFileBytes) {
    why = "file larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kPng, 8) != 0) {
    why = "not a PNG file";
    return std::nullopt;
  }
  const auto cleaned = cleanedPng(bytes);
  if (cleaned) bytes = *cleaned;
  const int length = int(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
    const char* reason = stbi_failure_reason();
    why = reason && *reason ? reason : "not an image";
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || std::int64_t(w) * h > kMaxImagePixels) {
    why = "declares " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
          std::to_string(kMaxImageSide) + " a side or " + std::to_string(kMaxImagePixels >> 20) + " MP";
    return std::nullopt;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    why = reason && *reason ? reason : "cannot be decoded";
    return std::nullopt;
  }
  ImageData img;
  img.width = w;
  img.height = h;
  img.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return img;
}

std::optional<ImageData> loadImageFile(const std::string& path) {
  std::string why;
  std::optional<ImageData> img;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    why = "cannot be opened";
  } else if (const std::streamoff size = in.tellg(); size < 0 || std::uintmax_t(size) > kMaxImageFileBytes) {
    why = size < 0 ? "cannot be read" : "file larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MB";
  } else {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
      why = "cannot be read";
    } else {
      img = decodeImage(bytes, why);
    }
  }
  if (!img) log::error("image: can't read " + path + ": " + why);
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
