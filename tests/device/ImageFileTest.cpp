// Image files read from disk, which may declare anything in a few bytes.
#include "platform/render/ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v);
  put16(b, at + 2, v >> 16);
}

// A BMP header that declares a 24-bit picture of w x h with four bytes of pixels behind it.
Bytes bmp(std::uint32_t w, std::uint32_t h) {
  Bytes b(58, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, 58);
  put32(b, 10, 54);  // where the pixels start
  put32(b, 14, 40);  // the info header's size
  put32(b, 18, w);
  put32(b, 22, h);
  put16(b, 26, 1);
  put16(b, 28, 24);
  return b;
}

// A PNG's signature and header alone, declaring w x h: what the size check reads before any decoding.
Bytes pngDeclaring(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
  }
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // 8 bits, RGBA; then a CRC stb does not check
  return b;
}

Bytes png(const ImageData& img) {
  const test::TempDir dir("bt-image");
  const std::string path = (dir / "x.png").string();
  EXPECT_TRUE(writePngFile(path, img));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t firstIdat(const Bytes& b) {
  for (std::size_t at = 8; at + 8 <= b.size();) {
    if (std::memcmp(b.data() + at + 4, "IDAT", 4) == 0) return at;
    at += 12 + (std::size_t(b[at]) << 24 | std::size_t(b[at + 1]) << 16 | std::size_t(b[at + 2]) << 8 | b[at + 3]);
  }
  ADD_FAILURE() << "no IDAT";
  return b.size();
}

const Bytes kEmptyIdat = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};

// A PNG whose IDAT chunks are replaced by the given ones.
Bytes withIdats(const Bytes& good, const std::vector<Bytes>& chunks) {
  const std::size_t at = firstIdat(good);
  const std::size_t length = std::size_t(good[at]) << 24 | std::size_t(good[at + 1]) << 16 |
                             std::size_t(good[at + 2]) << 8 | good[at + 3];
  Bytes out(good.begin(), good.begin() + std::ptrdiff_t(at));
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  out.insert(out.end(), good.begin() + std::ptrdiff_t(at + 12 + length), good.end());
  return out;
}

TEST(ImageFile, WhatAFileDeclaresIsCheckedBeforeItIsDecoded) {
  const ImageData small{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
  const Bytes good = png(small);
  const std::size_t at = firstIdat(good);
  const Bytes idat(good.begin() + std::ptrdiff_t(at), good.begin() + std::ptrdiff_t(at + 12 + (good[at + 3] | good[at + 2] << 8)));
  struct Case {
    const char* what;
    Bytes bytes;
    bool decodes;
    const char* why;  // part of the reason when it does not
  };
  const Case cases[] = {
      {"a good PNG", good, true, ""},
      {"a 58-byte BMP declaring 8961 x 14848", bmp(8961, 14848), false, "not a PNG"},
      {"a PNG declaring 8961 x 14848", pngDeclaring(8961, 14848), false, "declares 8961 x 14848 pixels"},
      {"a PNG one pixel wider than the limit", pngDeclaring(kMaxImageSide + 1, 1), false, "declares 8193 x 1"},
      {"a PNG of 8192 x 8192: the side limit, twice the pixel limit", pngDeclaring(8192, 8192), false,
       "declares 8192 x 8192"},
      {"an empty IDAT before the data", withIdats(good, {kEmptyIdat, idat}), true, ""},
      {"an empty IDAT after the data", withIdats(good, {idat, kEmptyIdat}), true, ""},
      {"only an empty IDAT", withIdats(good, {kEmptyIdat}), false, ""},
      {"a chunk longer than the file", Bytes(good.begin(), good.begin() + std::ptrdiff_t(at + 20)), false, ""},
      // The file ends in an empty IDAT's header, its CRC cut off (found by the fuzzer).
      {"a cut-off empty IDAT", [&] {
         Bytes b(good.begin(), good.begin() + std::ptrdiff_t(at));
         b.insert(b.end(), kEmptyIdat.begin(), kEmptyIdat.begin() + 9);
         return b;
       }(), false, ""},
      {"nothing", {}, false, "empty file"},
      {"not an image", Bytes{'h', 'e', 'l', 'l', 'o'}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto img = decodeImage(c.bytes, why);
    ASSERT_EQ(img.has_value(), c.decodes) << why;
    if (c.decodes) {
      EXPECT_EQ(img->width, 2);
      EXPECT_EQ(img->rgba, small.rgba);
    } else {
      EXPECT_FALSE(why.empty());
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(ImageFile, AFileThatDeclaresTooMuchIsLoggedWithItsSize) {
  const test::TempDir dir("bt-image");
  const auto file = dir / "huge.png";
  const Bytes b = pngDeclaring(8961, 14848);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  test::LogCapture logs;
  logs.expectError("declares 8961 x 14848 pixels");
  EXPECT_FALSE(loadImageFile(file.string()).has_value());
  EXPECT_TRUE(logs.contains(file.string(), LogLevel::Error));
}

}  // namespace
}  // namespace bt
