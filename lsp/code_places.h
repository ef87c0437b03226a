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

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODE_PLACES_H_
