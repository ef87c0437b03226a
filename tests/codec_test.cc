/*
 * The tests cover the conversions between code page 437 bytes, Unicode code points and UTF-8.
 * Glyphs are compared with the shared tables kLowGlyphs and kHighGlyphs, and the decoder with
 * hand-written byte sequences. The encoder's results and the high glyphs are also passed through
 * decode_utf8, so a fault in the decoder can show up in those tests too.
 */
#include "text/codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/glyphs.h"

namespace dotmenu {
namespace {

std::string glyph(unsigned char b) {
  std::string out;
  append_cp437_glyph(b, out);
  return out;
}

std::string from_byte(int b) { return std::string(1, static_cast<char>(b)); }

// The bytes in a buffer of exactly their size, so that a read past the end
// is a fault that a sanitizer build reports.
std::vector<unsigned char> exact(const std::string& s) { return {s.begin(), s.end()}; }

// The byte range is split where the source of the expected glyph changes: 0x00 to 0x1F index
// kLowGlyphs directly, 0x20 to 0x7E stand for themselves, 0x7F is checked alone, and the rest
// index kHighGlyphs from 0x80, so 0x82 is entry 2.
TEST(Codec, GlyphTableCoversEveryByte) {
  for (int b = 0; b < 0x20; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(glyph(b), kLowGlyphs[b]);
  }
  for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(glyph(b), from_byte(b)) << b;
  EXPECT_EQ(glyph(0x7F), "⌂");
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(glyph(b), kHighGlyphs[b - 0x80]);
  }
}

// For an ill-formed sequence the length covers the bytes before the one that broke it, and is at
// least 1. E2 82 "A" gives 2, which leaves the "A" to be decoded next; E0 9F gives 1, since 9F
// can't follow E0. An incomplete sequence counts the bytes present, as more input could still
// complete it.
TEST(Codec, DecodeUtf8) {
  struct DecodeCase {
    std::string bytes;
    Utf8Status status;
    std::size_t length;
    char32_t cp;  // checked only when well-formed
    const char* why;
  };
  const Utf8Status kOk = Utf8Status::kWellFormed;
  const Utf8Status kMore = Utf8Status::kIncomplete;
  const Utf8Status kBad = Utf8Status::kIllFormed;
  // Literals such as "\xC3" "A" are written in two parts because a hex escape takes in the hex
  // digits that follow it, and "A" is one.
  const DecodeCase cases[] = {
      {"A", kOk, 1, 'A', "ASCII"},
      {"\x7F", kOk, 1, 0x7F, "the last one-byte form"},
      {"\xC3\xA9x", kOk, 2, 0xE9, "stops at the end of the sequence"},
      {"\xE2\x82\xAC", kOk, 3, 0x20AC, "three bytes"},
      {"\xF4\x8F\xBF\xBF", kOk, 4, 0x10FFFF, "the last code point"},
      {"\xC3", kMore, 1, 0, "a lead alone"},
      {"\xE2\x82", kMore, 2, 0, "two of three"},
      {"\xF0\x9F\x98", kMore, 3, 0, "three of four"},
      {"\x80", kBad, 1, 0, "a continuation byte cannot start"},
      {"\xC1", kBad, 1, 0, "C1 only makes overlong forms"},
      {"\xF5", kBad, 1, 0, "F5 only makes forms above U+10FFFF"},
      {"\xC3" "A", kBad, 1, 0, "broken at the second byte"},
      {"\xE2\x82" "A", kBad, 2, 0, "broken at the third byte"},
      {"\xF0\x9F\x98" "A", kBad, 3, 0, "broken at the fourth byte"},
      {"\xE0\x9F", kBad, 1, 0, "overlong, known at the second byte"},
      {"\xED\xA0", kBad, 1, 0, "surrogate, known at the second byte"},
      {"\xF0\x8F", kBad, 1, 0, "overlong four-byte form"},
      {"\xF4\x90", kBad, 1, 0, "above U+10FFFF, known at the second byte"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.why);
    // A std::string keeps a NUL behind its last byte, where a read one too far would go unnoticed;
    // the vector has no such byte.
    std::vector<unsigned char> bytes = exact(c.bytes);
    Utf8Decode d = decode_utf8(bytes.data(), bytes.size());
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.length, c.length);
    if (c.status == kOk) {
      EXPECT_EQ(static_cast<std::uint32_t>(d.cp), static_cast<std::uint32_t>(c.cp));
    }
  }
}

// The encoder at each boundary of the form lengths; each result also decodes back whole.
TEST(Codec, AppendUtf8AtEachLengthBoundary) {
  struct EncodeCase {
    char32_t cp;
    std::string want;
  };
  // The values stand in pairs on both sides of a change in length, such as 0x7F and 0x80. 0x7FF is
  // the largest in two bytes: its upper five bits give C0 + 1F = DF, its lower six 80 + 3F = BF.
  // The NUL needs the counted constructor, since a string made from "\0" would be empty.
  const EncodeCase cases[] = {
      {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},        {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.cp));
    // The text already in the string must survive, which shows that the encoder appends and
    // doesn't overwrite.
    std::string out = "x";
    append_utf8(c.cp, out);
    EXPECT_EQ(out, "x" + c.want);
    std::vector<unsigned char> bytes = exact(c.want);
    Utf8Decode d = decode_utf8(bytes.data(), bytes.size());
    EXPECT_EQ(d.status, Utf8Status::kWellFormed);
    EXPECT_EQ(d.length, c.want.size());
    EXPECT_EQ(static_cast<std::uint32_t>(d.cp), static_cast<std::uint32_t>(c.cp));
  }
}

TEST(Codec, Cp437FromUnicodeRoundTripsEveryHighByte) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    std::vector<unsigned char> g = exact(kHighGlyphs[b - 0x80]);
    Utf8Decode d = decode_utf8(g.data(), g.size());
    ASSERT_EQ(d.status, Utf8Status::kWellFormed);
    // This also demands that no two high bytes share a code point, as one of them would then come
    // back as the other.
    EXPECT_EQ(cp437_from_unicode(d.cp), b);
  }
  struct Miss {
    char32_t cp;
    const char* why;
  };
  const Miss misses[] = {
      {0x0000, "NUL"},
      {'A', "ASCII has no byte above 0x7F"},
      {0x263A, "the glyph of 0x01 is not a high byte"},
      {0x2302, "the glyph of 0x7F is not a high byte"},
      {0x0080, "a C1 control"},
      {0x20AC, "the euro sign is not on code page 437"},
      {0x03B2, "Greek beta is not the sharp s at 0xE1"},
      {0xFFFD, "the replacement character"},
      {0x10FFFF, "the last code point"},
  };
  for (const Miss& m : misses) {
    SCOPED_TRACE(m.why);
    // 0 can mean "no such byte" because the results for real matches lie between 0x80 and 0xFF.
    EXPECT_EQ(cp437_from_unicode(m.cp), 0);
  }
}

}  // namespace
}  // namespace dotmenu
