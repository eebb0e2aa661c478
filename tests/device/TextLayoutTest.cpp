/*
 * Checks UTF-8 decoding against a table of byte strings, then lays out real text and compares line
 * counts, widths, glyph addresses and bake counts. The decoding cases need no font, while the
 * layout tests go through a fixture that skips them when the default font file is absent.
 * GoogleTest builds a new fixture for each test, so each starts with its own empty FontLibrary.
 * Within a test the calls share that library, so their order matters wherever bakes or retired ids
 * are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/render/TextLayout.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace bt {
namespace {

struct Utf8Case {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string bytes;
  std::vector<std::uint32_t> expected;
};

// GoogleTest finds this through argument-dependent lookup; without it a failure would print the
// struct as raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class DeviceUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(DeviceUtf8Test, Decodes) { EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().expected); }

// A sequence cut off by the end of the text gives one U+FFFD per leftover byte, but a complete,
// forbidden one gives a single U+FFFD: E2 82 at the end yields two, ED A0 80 only one. A byte that
// fails as a continuation is read again by itself, so the "(" after C3 survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceUtf8Test,
    ::testing::Values(
        Utf8Case{"ascii", "Ab 1", {'A', 'b', ' ', '1'}},
        Utf8Case{"two_byte", "\xC3\xA9", {0xE9}},
        Utf8Case{"three_byte", "\xE2\x82\xAC", {0x20AC}},
        Utf8Case{"four_byte", "\xF0\x9F\x90\xBB", {0x1F43B}},
        Utf8Case{"truncated_at_end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        Utf8Case{"bad_continuation", "\xC3(", {0xFFFD, '('}},
        Utf8Case{"stray_continuation", "\x80z", {0xFFFD, 'z'}},
        Utf8Case{"overlong_slash", "\xC0\xAF", {0xFFFD}},
        Utf8Case{"surrogate", "\xED\xA0\x80", {0xFFFD}},
        Utf8Case{"beyond_unicode", "\xF4\x90\x80\x80", {0xFFFD}}),
    [](const auto& info) { return std::string(info.param.name); });

class DeviceTextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDefaultFontPath)) GTEST_SKIP() << "no DejaVu font";
  }
  // A wrap of 0 turns wrapping off. The style's font stays at its default, so these tests measure
  // the default font.
  TextLayout layout(std::string_view text, float px = 20, float wrap = 0, bool bold = false) {
    TextStyle s;
    s.pixelSize = px;
    s.wrapWidth = wrap;
    s.bold = bold;
    return fonts.layout(text, s);
  }
  FontLibrary fonts;
};

TEST_F(DeviceTextLayoutTest, EmptyTextHasNoSize) {
  const TextLayout l = layout("");
  EXPECT_TRUE(l.lines.empty());
  EXPECT_EQ(l.size, glm::vec2(0.0f));
}

TEST_F(DeviceTextLayoutTest, LineBreaksAndHeight) {
  const TextLayout one = layout("Hello");
  // The font is dereferenced below, so a null one has to stop the test, not just be recorded.
  ASSERT_NE(one.font, nullptr);
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_FLOAT_EQ(one.size.y, one.font->lineHeight);
  EXPECT_GT(one.size.x, 20.0f);

  const TextLayout three = layout("Hello\n\nworld");
  ASSERT_EQ(three.lines.size(), 3u);
  // The newline itself makes no glyph, yet the blank line between the two still adds a full line
  // height.
  EXPECT_EQ(three.lines[1].count, 0u);
  EXPECT_FLOAT_EQ(three.size.y, 3 * one.font->lineHeight);
  // A trailing newline starts an (empty) line, as in an editor.
  EXPECT_EQ(layout("a\n").lines.size(), 2u);
}

TEST_F(DeviceTextLayoutTest, TrailingSpacesDontCountInWidth) {
  EXPECT_FLOAT_EQ(layout("word   ").size.x, layout("word").size.x);
  // Leading spaces do count, as they push the word to the right.
  EXPECT_GT(layout("   word").size.x, layout("word").size.x);
}

TEST_F(DeviceTextLayoutTest, WrapsAtSpacesInsideTheWidth) {
  const std::string text = "the quick brown fox jumps over the lazy dog again and again";
  const float width = 150;
  const TextLayout l = layout(text, 20, width);
  // Three lines or more mean that at least one has a break on both sides.
  ASSERT_GT(l.lines.size(), 2u);
  // ASCII text gives one glyph per byte, so a lost or doubled one shows in this sum: the 59
  // characters on 5 lines, say, must leave 55 once the 4 break spaces are gone.
  std::size_t glyphs = 0;
  for (const TextLine& line : l.lines) {
    EXPECT_LE(line.width, width + 0.01f);
    EXPECT_GT(line.count, 0u);
    glyphs += line.count;
  }
  // Only the single spaces at the break points are dropped.
  EXPECT_EQ(glyphs, text.size() - (l.lines.size() - 1));
  // Shows that the width forced the breaks above: without it the same text is one line, wider than
  // the box.
  const TextLayout unwrapped = layout(text, 20);
  EXPECT_EQ(unwrapped.lines.size(), 1u);
  EXPECT_GT(unwrapped.size.x, width);
}

TEST_F(DeviceTextLayoutTest, WordWiderThanTheBoxBreaksInside) {
  const TextLayout l = layout("Supercalifragilistic", 24, 60);
  ASSERT_GT(l.lines.size(), 1u);
  for (const TextLine& line : l.lines) {
    EXPECT_LE(line.width, 60.01f);
    // The word has no space to break at, and an empty line before it would gain no room.
    EXPECT_GT(line.count, 0u);
  }
}

TEST_F(DeviceTextLayoutTest, NarrowerThanOneGlyphStillMakesProgress) {
  // A width of 1 is less than any of these glyphs needs, but it is not 0, which would turn
  // wrapping off.
  const TextLayout l = layout("abc", 24, 1);
  EXPECT_EQ(l.lines.size(), 3u);  // one glyph per line, never an endless loop
}

TEST_F(DeviceTextLayoutTest, SizeScalesAndBoldIsWider) {
  const float w20 = layout("Burrowtide", 20).size.x;
  const float w40 = layout("Burrowtide", 40).size.x;
  EXPECT_NEAR(w40 / w20, 2.0f, 0.1f);
  EXPECT_GT(layout("Burrowtide", 20, 0, true).size.x, w20);
  // Sizes round to whole pixels, so 20.2 and 20 are the same bake.
  EXPECT_FLOAT_EQ(layout("Burrowtide", 20.2f).size.x, w20);
}

TEST_F(DeviceTextLayoutTest, MissingGlyphsUseTheReplacement) {
  const TextLayout l = layout("\xE4\xB8\xAD");  // a CJK ideograph DejaVu Sans lacks
  ASSERT_EQ(l.glyphs.size(), 1u);
  // Compared by address: a missing character must share the font's own entry for the question
  // mark, not just look like it.
  EXPECT_EQ(l.glyphs[0].glyph, &l.font->glyph('?'));
  const TextLayout euro = layout("\xE2\x82\xAC");
  EXPECT_NE(euro.glyphs[0].glyph, &euro.font->glyph('?'));
  // Names in the Latin letters of Europe are drawn as typed.
  const TextLayout names = layout("Zo\xC3\xAB \xC5\x81ucja \xC5\x9Eule Dvo\xC5\x99\xC3\xA1k");
  // None of the names contains a question mark, so a match means a letter was not drawn.
  for (const PlacedGlyph& g : names.glyphs) EXPECT_NE(g.glyph, &names.font->glyph('?'));
}

TEST_F(DeviceTextLayoutTest, BakesEachSizeOnce) {
  (void)layout("a", 20);
  (void)layout("b", 20);
  (void)layout("c", 20, 0, true);
  (void)layout("d", 30);
  // Four layouts but three bakes: the second text at 20 reuses the first one's, while bold and
  // size 30 each need their own.
  EXPECT_EQ(fonts.bakedCount(), 3u);
}

// Latin Extended-A doubles an atlas: a size gets it only once a text shows it.
TEST_F(DeviceTextLayoutTest, ASizeTakesTheLettersOfCentralEuropeOnlyWhenATextAsks) {
  const TextLayout plain = layout("Zoe", 22);
  ASSERT_NE(plain.font, nullptr);
  EXPECT_FALSE(plain.font->latinA);
  const std::uint32_t plainId = plain.font->id;
  const int plainHeight = plain.font->atlasHeight;
  const std::size_t bakes = fonts.bakedCount();

  const TextLayout named = layout("\xC5\x81ucja", 22);  // Łucja
  EXPECT_TRUE(named.font->latinA);
  EXPECT_NE(named.glyphs[0].glyph, &named.font->glyph('?'));
  EXPECT_GT(named.font->atlasHeight, plainHeight);
  // The larger atlas counts as one more bake, though it takes over a size already baked.
  EXPECT_EQ(fonts.bakedCount(), bakes + 1);
  EXPECT_EQ(fonts.takeRetired(), std::vector<std::uint32_t>{plainId}) << "the old upload can go";
  // Taking the ids also empties the list, so each retired id is handed out once.
  EXPECT_TRUE(fonts.takeRetired().empty());
  // The earlier layout still points at live glyphs, and the size is not baked a third time.
  EXPECT_FLOAT_EQ(plain.glyphs[0].glyph->advance, named.font->glyph('Z').advance);
  // Plain text at this size now gets the larger font too; the retired one is no longer given to
  // new layouts.
  EXPECT_EQ(layout("Zoe", 22).font, named.font);
  EXPECT_EQ(fonts.bakedCount(), bakes + 1);
  // Other sizes stay as they were.
  EXPECT_FALSE(layout("Zoe", 23).font->latinA);
}

TEST_F(DeviceTextLayoutTest, ArbitraryBytesAndWidthsLayOutWithinBounds) {
  // The seed is fixed and the standard defines this generator's output, so a failing round comes
  // back on the next run.
  std::mt19937 rng(1234);
  // Multi-byte characters are listed byte by byte, so random picks make whole, broken and stray
  // sequences. The space stands twice to give more places to break.
  const char alphabet[] = {'a', 'W', ' ', ' ', '\n', '.', '\xC3', '\xA9', '\xE2', '\x82', '\xAC', '\xFF'};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 60);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % sizeof alphabet];
    const float width = static_cast<float>(rng() % 200);
    const TextLayout l = layout(text, 12 + static_cast<float>(rng() % 30), width);
    std::size_t glyphs = 0;
    for (const TextLine& line : l.lines) {
      // Must stop the test on failure, as the loop below indexes glyphs with this range.
      ASSERT_LE(line.first + line.count, l.glyphs.size());
      glyphs += line.count;
      // Only a line holding a single visible glyph may be wider than the box.
      int visible = 0;
      for (std::size_t g = line.first; g < line.first + line.count; ++g) {
        visible += l.glyphs[g].glyph != &l.font->glyph(' ');
      }
      // A width of 0 means no wrapping, so no limit applies to it.
      if (width > 0 && visible > 1) {
        EXPECT_LE(line.width, width + 0.01f) << text;
      }
    }
    // The line counts must add up to the whole array, so a space dropped at a break may not linger
    // in it.
    EXPECT_EQ(glyphs, l.glyphs.size());
    // Newlines and dropped spaces leave fewer glyphs than code points; more would mean one was
    // placed twice.
    EXPECT_LE(glyphs, decodeUtf8(text).size());
  }
}

TEST_F(DeviceTextLayoutTest, BadFontFileIsRefusedAndDefaultStaysUsable) {
  test::LogCapture logs;
  logs.expectError("font:");
  const FontHandle missing = fonts.load("/nonexistent/font.ttf");
  EXPECT_FALSE(missing.valid());
  const test::TempDir dir("bt-fonts");
  // A file that exists but holds no font fails at a later step than the missing path above, and
  // the log text checked below belongs to that step.
  const std::string notFont = dir.writeText("not-a-font.ttf", "definitely not a font").string();
  EXPECT_FALSE(fonts.load(notFont).valid());
  EXPECT_TRUE(logs.contains("not a TrueType font", LogLevel::Error));
  // A stale or failed handle draws with the default font instead of nothing.
  TextStyle s;
  s.font = missing;
  EXPECT_GT(fonts.measure("abc", s).x, 0.0f);
}

TEST_F(DeviceTextLayoutTest, LoadedFontWithoutBoldFallsBackToRegular) {
  const FontHandle mono = fonts.load("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  // This face is a separate file from the default font, so the check in SetUp does not cover it.
  if (!mono.valid()) GTEST_SKIP() << "no DejaVu Sans Mono";
  TextStyle s;
  s.font = mono;
  s.pixelSize = 20;
  const float iii = fonts.measure("iii", s).x;
  EXPECT_FLOAT_EQ(iii, fonts.measure("WWW", s).x);  // monospaced: really the loaded face
  s.bold = true;
  // Only one file was loaded for this face, so asking for bold must keep its regular widths and
  // not switch to the default font's bold.
  EXPECT_FLOAT_EQ(fonts.measure("iii", s).x, iii);
}

}  // namespace
}  // namespace bt
