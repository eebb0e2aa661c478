#pragma once
// Fonts baked into glyph atlases, and text laid out into lines and glyph positions.
//
// Device-independent, so measuring in a headless run gives the same sizes as drawing
// on the desktop. A face is baked once per whole pixel size, on first use, into a
// one-byte-per-pixel coverage atlas that a renderer uploads as it likes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Handle.h"
#include "platform/render/Renderer.h"

namespace bt {

struct BakedGlyph {
  // Box relative to the pen on the baseline, in pixels, y down.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  int glyphIndex = 0;  // in the font file, for kerning
};

struct BakedFont {
  std::uint32_t id = 0;  // unique for the library's lifetime: a cache key for uploads
  int pixelSize = 0;
  float ascent = 0;      // baseline below the line top
  float descent = 0;     // below the baseline (positive)
  float lineHeight = 0;
  int atlasWidth = 0;
  int atlasHeight = 0;
  std::vector<std::uint8_t> atlas;  // coverage, rows top to bottom; empty once released
  std::map<std::uint32_t, BakedGlyph> glyphs;
  const void* face = nullptr;       // the font it came from (kerning lookups)
  float scale = 0;                  // font units -> pixels
  bool latinA = false;              // Latin Extended-A baked in too

  // The glyph for a codepoint, or the replacement ('?') when it wasn't baked.
  [[nodiscard]] const BakedGlyph& glyph(std::uint32_t codepoint) const;
};

struct PlacedGlyph {
  const BakedGlyph* glyph = nullptr;
  float x = 0;  // pen position from the line's left edge
};

struct TextLine {
  std::size_t first = 0;  // into TextLayout::glyphs
  std::size_t count = 0;
  float width = 0;        // without trailing spaces
};

struct TextLayout {
  const BakedFont* font = nullptr;  // null when no font could be loaded
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  glm::vec2 size{0.0f};  // widest line x (lines x line height); empty text is 0 x 0
};

// Decodes UTF-8; malformed bytes become U+FFFD.
[[nodiscard]] std::vector<std::uint32_t> decodeUtf8(std::string_view text);

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Invalid handle (logged) when the regular file can't be read or parsed.
  [[nodiscard]] FontHandle load(const std::string& regularPath, const std::string& boldPath = {});

  // The baked face; an invalid handle means the default font (loaded on first use).
  // Null when the font can't be had at all (logged once). Latin Extended-A (the
  // letters of names typed in Central Europe's alphabets) is baked only once a
  // text asks for it: it doubles every atlas, and most texts never show it.
  // Then the size is baked again with it, the old bake kept for pointers that
  // still hold it, its id handed to the renderer by takeRetired().
  [[nodiscard]] const BakedFont* baked(FontHandle font, bool bold, float pixelSize, bool latinA = false);

  [[nodiscard]] TextLayout layout(std::string_view utf8, const TextStyle& style);
  [[nodiscard]] glm::vec2 measure(std::string_view utf8, const TextStyle& style) {
    return layout(utf8, style).size;
  }

  // Frees a baked face's atlas pixels once a renderer holds its own copy; the
  // glyphs and metrics stay, so layout goes on working.
  void releaseAtlas(const BakedFont& font);

  // Atlases baked so far (each pixel size of each face is one, and once more with Latin Extended-A).
  [[nodiscard]] std::size_t bakedCount() const { return bakeCount_; }
  // Ids of bakes replaced since the last call, whose uploads can go.
  [[nodiscard]] std::vector<std::uint32_t> takeRetired() { return std::exchange(retired_, {}); }

 private:
  struct Face;
  struct Family;
  Family* family(FontHandle font);

  HandlePool<FontTag, std::shared_ptr<Family>> fonts_;
  FontHandle default_;
  bool defaultFailed_ = false;
  std::uint32_t nextBakeId_ = 1;
  std::size_t bakeCount_ = 0;
  std::vector<std::uint32_t> retired_;
};

}  // namespace bt
