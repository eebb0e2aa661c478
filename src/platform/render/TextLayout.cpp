/*
 * Turns font files into glyph atlases with stb_truetype and arranges UTF-8 text into lines of
 * positioned glyphs. A layout call decodes the text, asks for a bake that covers its characters,
 * then breaks and emits lines using that bake's advances and the font's kerning. Bakes are cached
 * per face and whole pixel size, so later calls at the same size only look up glyphs. Layouts hold
 * raw pointers into the bakes, which is why a bake that gets superseded is set aside instead of
 * destroyed.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/log/Log.h"

namespace bt {

namespace {

constexpr std::uint32_t kLatinA = 0x100;  // Latin Extended-A: U+0100 to U+017F
constexpr std::uint32_t kLatinACount = 128;

// Differs from the U+FFFD that decodeUtf8 emits: that one is baked as an ordinary extra glyph, and
// '?' stands in only when the font lacks it.
constexpr std::uint32_t kReplacement = '?';

// Latin-1 plus the punctuation and symbols game text tends to use.
const std::vector<int>& extraCodepoints() {
  static const std::vector<int> cps = {
      0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122,
      0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x2665, 0x2713, 0x2714, 0x2715,
      0x2716, 0x25B6, 0x25C0, 0x00D7, 0xFFFD};
  return cps;
}

}  // namespace

// Lives on the heap behind a unique_ptr because its address is stored in each bake's face pointer.
// The info struct points into data, so data must not change after stbtt_InitFont.
struct FontLibrary::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  std::map<int, std::unique_ptr<BakedFont>> sizes;
  std::vector<std::unique_ptr<BakedFont>> replaced;  // glyph tables only: their atlases went to the renderer
};

struct FontLibrary::Family {
  std::unique_ptr<Face> regular;
  std::unique_ptr<Face> bold;  // may be null
};

// Tries the codepoint, then '?', then a static empty glyph with zero size and advance, so callers
// always get a valid reference.
const BakedGlyph& BakedFont::glyph(std::uint32_t codepoint) const {
  auto it = glyphs.find(codepoint);
  if (it != glyphs.end()) return it->second;
  it = glyphs.find(kReplacement);
  static const BakedGlyph none{};
  return it != glyphs.end() ? it->second : none;
}

// The lead byte gives the number of continuation bytes and the top bits; each continuation byte
// then shifts in six more. For example C5 81 gives 5, then (5 << 6) | 1 = 0x141.
std::vector<std::uint32_t> decodeUtf8(std::string_view text) {
  std::vector<std::uint32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A stray continuation byte or a lead byte of F8 and above can't start a sequence.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // never reads past it.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;  // resynchronise on the next byte
      continue;
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the continuation count: C0 80 decodes to 0, below 0x80, and becomes one
    // U+FFFD. Unlike the failures above, the whole sequence is consumed, since its bytes were well
    // formed.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

FontLibrary::FontLibrary() = default;
FontLibrary::~FontLibrary() = default;

FontHandle FontLibrary::load(const std::string& regularPath, const std::string& boldPath) {
  auto readFace = [](const std::string& path) -> std::unique_ptr<Face> {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      log::error("font: can't open " + path);
      return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (face->data.empty() || offset < 0 ||
        !stbtt_InitFont(&face->info, face->data.data(), offset)) {
      log::error("font: not a TrueType font: " + path);
      return nullptr;
    }
    return face;
  };
  auto fam = std::make_shared<Family>();
  fam->regular = readFace(regularPath);
  if (!fam->regular) return {};
  // A bold file that fails to load is not fatal: bold stays null and baked() uses the regular face
  // instead.
  if (!boldPath.empty()) fam->bold = readFace(boldPath);
  return fonts_.add(std::move(fam));
}

// Resolves a handle to its family. The recursion ends after one step, because an empty handle
// skips the first branch and goes to the default font.
FontLibrary::Family* FontLibrary::family(FontHandle font) {
  if (font.valid()) {
    if (auto* f = fonts_.get(font)) return f->get();
    return family({});  // stale handle: draw with the default rather than nothing
  }
  if (!default_.valid() && !defaultFailed_) {
    default_ = load(kDefaultFontPath, kDefaultBoldFontPath);
    // Remembers the failure so that later calls don't reopen the files and log again.
    defaultFailed_ = !default_.valid();
  }
  auto* f = fonts_.get(default_);
  return f ? f->get() : nullptr;
}

const BakedFont* FontLibrary::baked(FontHandle font, bool bold, float pixelSize, bool latinA) {
  Family* fam = family(font);
  if (!fam) return nullptr;
  Face* face = bold && fam->bold ? fam->bold.get() : fam->regular.get();
  // Sizes that round to the same pixel share a bake: 15.6 and 16.3 both use 16. Anything above 256
  // is laid out at 256.
  const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
  auto it = face->sizes.find(px);
  // A bake with Latin Extended-A also serves texts that don't need it, but not the other way
  // round. A plain bake asked for those letters falls through and is replaced below.
  if (it != face->sizes.end() && (it->second->latinA || !latinA)) return it->second.get();

  auto bakedFont = std::make_unique<BakedFont>();
  BakedFont& b = *bakedFont;
  b.id = nextBakeId_++;
  b.pixelSize = px;
  b.face = face;
  b.scale = stbtt_ScaleForPixelHeight(&face->info, static_cast<float>(px));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
  // stb reports descent as negative font units, hence the sign flip. With ascent 950, descent
  // -250, gap 0 and scale 1/64, these come to 15, 4 and a line height of 19 pixels.
  b.ascent = std::ceil(ascent * b.scale);
  b.descent = std::ceil(-descent * b.scale);
  b.lineHeight = std::ceil((ascent - descent + gap) * b.scale);
  b.latinA = latinA;

  // Horizontal oversampling keeps small text crisp at fractional pen positions.
  const int oversample = px <= 40 ? 2 : 1;
  // Latin Extended-A when asked for: the names players give their rabbits (Łucja, Şule, Dvořák).
  std::vector<stbtt_packedchar> ascii(95), latin(96), latinExtA(kLatinACount), extra(extraCodepoints().size());
  // Zeroed so that array_of_unicode_codepoints is null for consecutive ranges, which addRange
  // tests. The ranges point into the four vectors above, so those must not be resized from here
  // on.
  stbtt_pack_range ranges[4] = {};
  ranges[0].font_size = static_cast<float>(px);
  ranges[0].first_unicode_codepoint_in_range = 32;
  ranges[0].num_chars = 95;
  ranges[0].chardata_for_range = ascii.data();
  ranges[1].font_size = static_cast<float>(px);
  ranges[1].first_unicode_codepoint_in_range = 160;
  ranges[1].num_chars = 96;
  ranges[1].chardata_for_range = latin.data();
  ranges[2].font_size = static_cast<float>(px);
  ranges[2].array_of_unicode_codepoints = const_cast<int*>(extraCodepoints().data());
  ranges[2].num_chars = static_cast<int>(extra.size());
  ranges[2].chardata_for_range = extra.data();
  ranges[3].font_size = static_cast<float>(px);
  ranges[3].first_unicode_codepoint_in_range = static_cast<int>(kLatinA);
  ranges[3].num_chars = static_cast<int>(kLatinACount);
  // Latin Extended-A sits last in the array so that a count of 3 simply leaves it out.
  const int rangeCount = latinA ? 4 : 3;
  ranges[3].chardata_for_range = latinExtA.data();

  bool packed = false;
  // Tries 128, 256 and so on up to 4096, starting from a cleared atlas each time, until all glyphs
  // fit. A retry overwrites the packed character data of the attempt before.
  for (int size = 128; size <= 4096 && !packed; size *= 2) {
    const int w = size, h = size;
    b.atlas.assign(static_cast<std::size_t>(w) * h, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, b.atlas.data(), w, h, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, oversample, 1);
    packed = stbtt_PackFontRanges(&pc, face->data.data(), 0, ranges, rangeCount) != 0;
    stbtt_PackEnd(&pc);
    b.atlasWidth = w;
    b.atlasHeight = h;
  }
  if (!packed) {
    log::warning("font: glyphs didn't fit an atlas at " + std::to_string(px) + " px");
  } else {
    // Rows fill from the top: the empty rows below the last glyph need not be
    // kept here or uploaded (a few dozen sizes are baked ahead of play).
    int used = 1;
    // Finds the lowest glyph bottom plus one spare row: if the largest y1 is 90 in a 128-row
    // atlas, 91 rows are kept.
    for (int k = 0; k < rangeCount; ++k) {
      const stbtt_pack_range& r = ranges[k];
      for (int i = 0; i < r.num_chars; ++i) used = std::max(used, int(r.chardata_for_range[i].y1) + 1);
    }
    // Must happen before addRange, which divides by atlasHeight to get the v coordinates. Trimming
    // afterwards would leave them scaled for the taller atlas.
    b.atlasHeight = std::min(b.atlasHeight, used);
    // Pixels are stored row by row and the width is unchanged, so shortening the vector drops only
    // bottom rows.
    b.atlas.resize(static_cast<std::size_t>(b.atlasWidth) * b.atlasHeight);
    b.atlas.shrink_to_fit();
  }

  auto addRange = [&](const stbtt_pack_range& r) {
    for (int i = 0; i < r.num_chars; ++i) {
      const int cp = r.array_of_unicode_codepoints ? r.array_of_unicode_codepoints[i]
                                                   : r.first_unicode_codepoint_in_range + i;
      const stbtt_packedchar& pc = r.chardata_for_range[i];
      BakedGlyph g;
      g.x0 = pc.xoff;
      g.y0 = pc.yoff;
      g.x1 = pc.xoff2;
      g.y1 = pc.yoff2;
      g.u0 = pc.x0 / static_cast<float>(b.atlasWidth);
      g.v0 = pc.y0 / static_cast<float>(b.atlasHeight);
      g.u1 = pc.x1 / static_cast<float>(b.atlasWidth);
      g.v1 = pc.y1 / static_cast<float>(b.atlasHeight);
      g.advance = pc.xadvance;
      g.glyphIndex = stbtt_FindGlyphIndex(&face->info, cp);
      // Codepoints the font lacks stay out, so they fall back to the replacement.
      if (g.glyphIndex != 0 || cp == ' ') b.glyphs.emplace(static_cast<std::uint32_t>(cp), g);
    }
  };
  for (int k = 0; k < rangeCount; ++k) addRange(ranges[k]);

  ++bakeCount_;
  const BakedFont* out = bakedFont.get();
  // The old bake is moved aside before its slot is overwritten, so BakedFont and BakedGlyph
  // pointers held by earlier layouts stay valid. Its id is queued for the renderer.
  if (it != face->sizes.end()) {
    retired_.push_back(it->second->id);
    face->replaced.push_back(std::move(it->second));
    it->second = std::move(bakedFont);
  } else {
    face->sizes.emplace(px, std::move(bakedFont));
  }
  return out;
}

TextLayout FontLibrary::layout(std::string_view utf8, const TextStyle& style) {
  TextLayout out;
  const std::vector<std::uint32_t> cps = decodeUtf8(utf8);
  // Decided for the whole text before baking, because one layout draws all its glyphs from a
  // single bake.
  const bool latinA = std::any_of(cps.begin(), cps.end(), [](std::uint32_t cp) { return cp >= kLatinA && cp < kLatinA + kLatinACount; });
  const BakedFont* font = baked(style.font, style.bold, style.pixelSize, latinA);
  out.font = font;
  if (!font || utf8.empty()) return out;
  const auto* info = static_cast<const stbtt_fontinfo*>(
      &static_cast<const Face*>(font->face)->info);

  std::vector<const BakedGlyph*> glyphs(cps.size());
  // Line feeds get a fallback glyph here too, which keeps this array parallel to cps, but they are
  // never emitted because paragraphs stop before them.
  for (std::size_t i = 0; i < cps.size(); ++i) glyphs[i] = &font->glyph(cps[i]);
  auto kern = [&](std::size_t a, std::size_t b) {
    return stbtt_GetGlyphKernAdvance(info, glyphs[a]->glyphIndex, glyphs[b]->glyphIndex) *
           font->scale;
  };
  const bool wrap = style.wrapWidth > 0.0f;
  // The small slack keeps float rounding from wrapping text whose width equals the wrap width.
  const float limit = style.wrapWidth + 0.01f;

  // Appends the glyphs of [from, to) as one line, with the pen starting at 0 and no kerning
  // against the previous line. Width advances only on non-spaces, so trailing spaces are placed
  // but not measured.
  auto emitLine = [&](std::size_t from, std::size_t to) {
    TextLine line;
    line.first = out.glyphs.size();
    float x = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) x += kern(i - 1, i);
      out.glyphs.push_back({glyphs[i], x});
      x += glyphs[i]->advance;
      if (cps[i] != ' ') line.width = x;
    }
    line.count = out.glyphs.size() - line.first;
    out.lines.push_back(line);
  };

  std::size_t i = 0;
  const std::size_t n = cps.size();
  // Runs once per paragraph, and an empty paragraph still emits a line: "a\n" gives two lines, the
  // second with no glyphs.
  while (true) {
    // One paragraph: [i, paraEnd).
    std::size_t paraEnd = i;
    while (paraEnd < n && cps[paraEnd] != '\n') ++paraEnd;
    std::size_t lineStart = i;
    while (true) {
      float x = 0;
      std::size_t lastSpace = SIZE_MAX;
      std::size_t j = lineStart;
      std::size_t lineEnd = paraEnd, next = paraEnd;
      for (; j < paraEnd; ++j) {
        const float step = glyphs[j]->advance + (j > lineStart ? kern(j - 1, j) : 0.0f);
        // Spaces never cause a wrap, and j > lineStart guarantees at least one glyph per line, so
        // a very narrow box can't loop forever. With 10-pixel advances, no kerning and a wrap
        // width of 35, "aa bbb" overflows at the first b (40) and breaks at the space, giving "aa"
        // and "bbb".
        if (wrap && cps[j] != ' ' && x + step > limit && j > lineStart) {
          if (lastSpace != SIZE_MAX) {
            lineEnd = lastSpace;
            next = lastSpace;
          } else {
            // With the same numbers, "aaaaa" splits into "aaa" and "aa".
            lineEnd = j;  // one word wider than the box: break inside it
            next = j;
          }
          break;
        }
        if (cps[j] == ' ') lastSpace = j;
        x += step;
      }
      // Spaces at a wrap point belong to neither line.
      while (lineEnd > lineStart && lineEnd < paraEnd && cps[lineEnd - 1] == ' ') --lineEnd;
      emitLine(lineStart, lineEnd);
      if (next >= paraEnd) break;
      while (next < paraEnd && cps[next] == ' ') ++next;
      if (next >= paraEnd) break;
      lineStart = next;
    }
    if (paraEnd >= n) break;
    i = paraEnd + 1;
  }

  for (const auto& l : out.lines) out.size.x = std::max(out.size.x, l.width);
  out.size.y = font->lineHeight * static_cast<float>(out.lines.size());
  return out;
}

void FontLibrary::releaseAtlas(const BakedFont& font) {
  // The library owns every baked face; the const view is what callers hold.
  auto& atlas = const_cast<BakedFont&>(font).atlas;
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(atlas);
}

}  // namespace bt
