// The author's reading of a document: which line that begins with "." is
// meant as the header line, the choice line or the up line of which block.
// The browser never reads a document this way (it only scans); the checker
// needs the author's reading to say where what the browser's scans do
// departs from what was meant.
#ifndef DOTMENU_CHECK_STRUCTURE_H_
#define DOTMENU_CHECK_STRUCTURE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/document.h"
#include "check/lines.h"

namespace dotmenu {

/// What a line that begins with "." is meant to be.
enum class DotRole { kHeader, kChoice, kUp, kText };

/// A line that begins with ".".
struct DotLine {
  std::size_t line;                 ///< its number
  std::optional<std::size_t> feed;  ///< the line feed in front of it; none on the first line
  DotRole role;                     ///< what the author meant it to be
};

/// A block as its author wrote it.
struct AuthorBlock {
  std::size_t header;               ///< the number of its header line
  std::optional<std::size_t> feed;  ///< the line feed in front of that line; none on the first line
  std::string code;                 ///< the five bytes after the "." (fewer at the very end)
  std::size_t choice = 0;           ///< the number of its choice line, 0 when it has none
  std::size_t up = 0;               ///< the number of its up line, 0 when it has none
};

/// The dot lines and blocks of a document, in file order.
struct Structure {
  std::vector<DotLine> dots;        ///< every line that begins with "."
  std::vector<AuthorBlock> blocks;  ///< every block, each opened by one of `dots`

  /// The dot line numbered `line`, or null.
  const DotLine* dot_at(std::size_t line) const;
};

/// Reads `text` (a document up to its end marker, split by `lines`) as its
/// author meant it. A dot line after an up line, or the first one, opens a
/// block; one beginning ".y" or ".z" in a block is its choice or up line,
/// unless a later one shows it to be text; any other dot line in a block's
/// text opens a new block when some choice line, up line or the top names its
/// code and no later dot line holds the same code, and is text otherwise.
Structure read_structure(std::string_view text, const LineTable& lines);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_STRUCTURE_H_
