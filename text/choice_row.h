// Choice rows: a row of a block's text that offers a child, such as
// "a  Moving around", where the first non-blank character is the key that
// selects the child and a blank follows it. The publisher reads them off the
// screen rows of a page, the language server off the lines of a document.
#ifndef DOTMENU_TEXT_CHOICE_ROW_H_
#define DOTMENU_TEXT_CHOICE_ROW_H_

#include <bitset>
#include <cstddef>
#include <span>
#include <string_view>

namespace dotmenu {

/// The key of a `ChoiceRow` for a row that offers no child: no key has the code 0.
constexpr int kNoChoiceRow = 0;

/// A key that selects a child, and how a row writes it: on a screen row the
/// glyph the terminal shows for the key (UTF-8), in a document line its byte.
struct ChoiceKey {
  int key;                    ///< the key's code, 0x01 to 0xFF
  std::string_view spelling;  ///< the bytes that stand for it in the row, not empty
};

/// Where the key of a choice row stands in the row.
struct ChoiceRow {
  int key = kNoChoiceRow;  ///< the key, or kNoChoiceRow
  std::size_t at = 0;      ///< the first byte of its spelling
  std::size_t length = 0;  ///< the bytes of its spelling
};

/// The choice row in `row`: its first non-blank character (blanks are space
/// and tab) is the spelling of one of `keys`, followed by a blank. The row
/// holds no line end. `key` is kNoChoiceRow when the row is no choice row.
ChoiceRow find_choice_row(std::string_view row, std::span<const ChoiceKey> keys);

/// The same for a line of a document, where a key is written as its own
/// byte: `keys` holds the bytes that select a child.
ChoiceRow find_choice_row_in_line(std::string_view line, const std::bitset<256>& keys);

}  // namespace dotmenu

#endif  // DOTMENU_TEXT_CHOICE_ROW_H_
