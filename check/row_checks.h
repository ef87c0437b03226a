// The check of the rows of a block's text that offer keys, as a menu
// writes them ("  a  Moving around"): a row written as the block's choice
// rows are, whose key selects no block, sends the reader to the notice of a
// missing code.
#ifndef DOTMENU_CHECK_ROW_CHECKS_H_
#define DOTMENU_CHECK_ROW_CHECKS_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "check/report_list.h"
#include "check/source.h"

namespace dotmenu {

/// One entry of a row: a key of one byte, blanks, then words. A row of
/// two columns has two entries, the later one after two blanks or a tab.
struct RowEntry {
  std::size_t at = 0;           ///< the byte of its key in the line
  unsigned char key = 0;        ///< that byte
  std::string_view indent;      ///< a first entry: the blanks before the key; a later one: empty
  std::string_view gap;         ///< the blanks between the key and the words
  std::string_view words;       ///< up to the next entry or the end of the line, trailing blanks left out
  bool first = false;           ///< it is the line's first non-blank
};

/// Every entry of `line` (without its line end), in order.
std::vector<RowEntry> row_entries(std::string_view line);

/// True when `a` and `b` are written alike: the same indent (a later
/// entry: the same column), the same blanks after the key.
bool same_shape(const RowEntry& a, const RowEntry& b);

/// Warns at the key of each entry, in the text of a block found at its own
/// header line, that is shaped as an entry whose key selects a child there
/// but whose own key selects no block (nor is a command). A line that begins
/// with a key and one space, not indented, is prose as much as a row: its
/// shape is never the rows'.
ReportList check_rows(const Source& source, const Walk& walk);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_ROW_CHECKS_H_
