// Positions in a text as the editors count them: a line ends at a line feed
// and nowhere else (a carriage return is a character of its line, as dotmenu
// and Neovim, Vim and Emacs read it), and a character is a byte (the utf-8
// encoding) or a UTF-16 code unit. The protocol would also end a line at a
// lone carriage return; an overstrike would then put every later line one
// off from the editor's.
#ifndef DOTMENU_LSP_POSITIONS_H_
#define DOTMENU_LSP_POSITIONS_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace dotmenu {

/// How the characters of a position are counted, as agreed at initialize.
enum class PositionEncoding { kUtf8, kUtf16 };

/// A line and a character in it, both from 0.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;
};

class TextPositions {
 public:
  /// Reads the lines of `text`, which must outlive this.
  TextPositions(std::string_view text, PositionEncoding encoding);

  /// The position of the byte at `offset` (at most the text's length).
  Position at(std::size_t offset) const;
  /// The byte that `p` names; nullopt when it lies past the end of its
  /// line or past the last line.
  std::optional<std::size_t> offset_of(Position p) const;
  /// The byte that `p` names, taken to the end of its line or of the text
  /// when it lies past them, as an edit's range is read.
  std::size_t clamped_offset_of(Position p) const;
  /// The number of lines.
  std::size_t lines() const { return starts_.size(); }
  /// The first byte of line `line`, and the byte of its line feed (the
  /// text's length for the last line); a carriage return before the line
  /// feed is a character of the line.
  std::size_t line_start(std::size_t line) const { return starts_[line]; }
  std::size_t line_end(std::size_t line) const;

 private:
  // Where `character` falls in line `line`: its byte, or nullopt past the line's end.
  std::optional<std::size_t> byte_in_line(std::size_t line, std::size_t character) const;

  std::string_view text_;
  PositionEncoding encoding_;
  std::vector<std::size_t> starts_;  // the first byte of every line
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_POSITIONS_H_
