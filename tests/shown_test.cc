/*
 * Checks utf8_or_glyphs against a table of byte strings, each with a flag for UTF-8 text and the
 * exact UTF-8 bytes expected back.
 */
#include "text/shown.h"

#include <gtest/gtest.h>

#include <string>

namespace dotmenu {
namespace {

TEST(Shown, Utf8OrGlyphsKeepsWellFormedTextAndShowsEveryOtherByteAsItsGlyph) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::string want;
    const char* why;
  };
  // The pair 0xC3 0xA9 stays one character when the flag is true, but becomes two glyphs, ├ and ⌐,
  // when it is false. 0xEF opens a three-byte character, so alone at the end it turns into ∩.
  const Case cases[] = {
      {"atopb", true, "atopb", "plain ASCII"},
      {"as00\"", true, "as00\"", "a quote stands as it is"},
      {std::string("aaa\x01", 4), true, std::string("aaa\x01", 4), "a control stands: JSON escapes it"},
      {"a\xc3\xa9", true, "a\xc3\xa9", "a whole UTF-8 character"},
      {"a\xc3\xa9", false, "a\xe2\x94\x9c\xe2\x8c\x90", "the same bytes in a code page 437 document"},
      {"aaa\x01\xef", true, std::string("aaa\x01", 4) + "\xe2\x88\xa9", "a code that cuts a character: its lead byte as the glyph"},
      {"\xda\xc4\xbf", false, "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90", "code page 437 box drawing from a file on disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(utf8_or_glyphs(c.bytes, c.utf8), c.want);
  }
}

}  // namespace
}  // namespace dotmenu
