/*
 * Checks how a choice key is recognised at the start of a line, in two forms of the text. The
 * first test passes screen rows with a list of keys and their UTF-8 glyphs, and checks the key,
 * its place and its length. The second passes raw document lines with a set of byte values, and
 * checks the key alone. Both walk a table of cases, where kNoChoiceRow stands for no match.
 */
#include "text/choice_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dotmenu {
namespace {

TEST(ChoiceRow, OnAScreenRowTheKeyIsTheFirstCharacterBeforeABlank) {
  // "é" is the glyph of the key 0x82; "│" of 0xB3, which a frame also draws.
  const std::vector<ChoiceKey> keys = {{'a', "a"}, {'b', "b"}, {0x82, "\xc3\xa9"}, {0xB3, "\xe2\x94\x82"}};
  struct Case {
    std::string row;
    int want_key;
    // Counted in bytes, not screen columns: in "\t a Tabbed" the tab and the blank are one byte
    // each, so the key is at 2.
    std::size_t want_at;
    // Bytes the glyph takes in the row, so 3 for the frame bar though its key is one byte; 0, like
    // the offset, when nothing matches.
    std::size_t want_length;
    const char* why;
  };
  const Case cases[] = {
      {"a  Moving around", 'a', 0, 1, "at the start of the row"},
      {"      b  Shapes", 'b', 6, 1, "after blanks"},
      {"\t a Tabbed", 'a', 2, 1, "a tab is a blank before it"},
      {"a\tTabbed", 'a', 0, 1, "a tab is a blank after it"},
      {"\xc3\xa9  accent", 0x82, 0, 2, "a key above 0x7F written as its glyph"},
      {"  \xe2\x94\x82 frame", 0xB3, 2, 3, "a glyph of three bytes"},
      {"ab  word", kNoChoiceRow, 0, 0, "no blank after the key"},
      {"a", kNoChoiceRow, 0, 0, "the key ends the row"},
      {"c  not linked", kNoChoiceRow, 0, 0, "a key that selects no child"},
      {"x a  later", kNoChoiceRow, 0, 0, "the key is not the first non-blank character"},
      {"   ", kNoChoiceRow, 0, 0, "a blank row"},
      {"", kNoChoiceRow, 0, 0, "an empty row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ChoiceRow got = find_choice_row(c.row, keys);
    EXPECT_EQ(got.key, c.want_key);
    EXPECT_EQ(got.at, c.want_at);
    EXPECT_EQ(got.length, c.want_length);
  }
}

TEST(ChoiceRow, InADocumentLineTheKeyIsItsOwnByte) {
  // Indexed by unsigned byte value: 0x82 is bit 130, with no glyph attached. The UTF-8 form of
  // that key, "\xc3\xa9", therefore finds nothing here, as 0xC3 is not set.
  std::bitset<256> keys;
  keys.set('a');
  keys.set(0x82);
  struct Case {
    std::string line;
    int want_key;
    const char* why;
  };
  const Case cases[] = {
      {"  a  one", 'a', "after blanks"},
      {"\x82 high byte", 0x82, "a byte above 0x7F"},
      {"\xc3\xa9 two bytes", kNoChoiceRow, "the first byte is no key and a second byte follows"},
      {"b  two", kNoChoiceRow, "a byte that selects nothing"},
      {"a", kNoChoiceRow, "nothing after the key"},
      {"", kNoChoiceRow, "an empty line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(find_choice_row_in_line(c.line, keys).key, c.want_key);
  }
}

}  // namespace
}  // namespace dotmenu
