// Every place of one code in a document, as the browser reads it: the
// header line it finds for the code, the choice lines whose stem gives it,
// the choice rows that offer its key in the blocks that select it, and the
// up lines that name it. References, highlights and renames read these.
#ifndef DOTMENU_LSP_CODE_PLACES_H_
#define DOTMENU_LSP_CODE_PLACES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/analysis.h"

namespace dotmenu {

/// Bytes `from` to `to` of the text.
struct ByteSpan {
  std::size_t from = 0;
  std::size_t to = 0;
};

/// The line feeds of the choice lines whose down step gives `prefix` (the
/// filler letter and a stem), in file order.
std::vector<std::size_t> choice_lines_giving(const Analysis& a, std::string_view prefix);

/// The line feeds of the up lines whose up step looks for `code`, in file order.
std::vector<std::size_t> up_lines_naming(const Analysis& a, std::string_view code);

/// The keys of the choice rows that offer `code`: in every block found at
/// its header line whose down step gives the code's prefix, each row of its
/// text whose key is the code's last byte. In file order.
std::vector<ByteSpan> rows_offering(const Analysis& a, std::string_view code);

/// A choice row of a block's text, and the child it offers.
struct OfferedRow {
  std::size_t line;  ///< its line, numbered by line feed from 1
  ByteSpan key;      ///< the bytes of its key
  std::string code;  ///< the child's code
  std::size_t feed;  ///< the line feed in front of the child's header line
};

/// Every choice row of every block that the browser shows at its header
/// line and whose down step selects children, in file order.
std::vector<OfferedRow> offered_rows(const Analysis& a);

/// What a place of a code is.
enum class CodePlaceKind { kHeader, kChoiceLine, kRow, kUpLine };

/// One place of a code or a stem.
struct CodePlace {
  CodePlaceKind kind;
  std::size_t feed;  ///< the line feed in front of the dot line; for a row, of the header line it leads to
  ByteSpan name;     ///< the bytes that name it there: the code, the stem, the row's key
};

/// Every place of the block that `find_block` finds for `code`: its header
/// line, the choice lines whose stem gives it, the rows that offer its key
/// and the up lines that name it, in that order, each kind in file order.
/// None when no header line holds the code.
std::vector<CodePlace> places_of_code(const Analysis& a, std::string_view code);

/// Every choice line whose down step gives `prefix`, as places of its stem.
std::vector<CodePlace> places_of_stem(const Analysis& a, std::string_view prefix);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODE_PLACES_H_
