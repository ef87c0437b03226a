// What the playground shows an author about a document: dotmenu-check's
// reports, word for word, with the place and severity of each for the
// editor's marks, and the outline of --tree with the header line of each
// block listed, as one JSON text for the page.
#ifndef DOTMENU_WEB_AUTHORING_H_
#define DOTMENU_WEB_AUTHORING_H_

#include <string>
#include <string_view>

namespace dotmenu {

/// Checks `bytes` as dotmenu-check checks the file `name` and returns
/// {"text": what dotmenu-check writes on standard error,
///  "reports": [{"line", "column", "severity", "text"}...],
///  "tree": [{"text": a line of --tree, "line": its block's header line or 0}...],
///  "utf8": whether the browser shows the document as UTF-8}.
/// Strings hold the bytes as they are, only quotes, backslashes and control bytes escaped.
std::string check_as_json(const std::string& name, std::string_view bytes);

/// The code of the block whose header line is the nearest at or above the
/// line that holds byte `offset` of `bytes`, as the browser finds it; "" when
/// there is none (the top block is the start then).
std::string block_above(std::string_view bytes, std::size_t offset);

}  // namespace dotmenu

#endif  // DOTMENU_WEB_AUTHORING_H_
