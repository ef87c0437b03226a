// The escape sequences that the consoles write, the same on every platform:
//   ESC "[0m"           SGR 0, select graphic rendition: default colours
//   ESC "[2J"           ED 2, erase in display: the whole screen
//   ESC "[" r ";" c "H" CUP, cursor position: row r, column c, counted from 1
// No other sequence is ever written, and no byte of a document becomes one
// (text/render.h).
#ifndef DOTMENU_CONSOLE_SEQUENCES_H_
#define DOTMENU_CONSOLE_SEQUENCES_H_

#include <string>

namespace dotmenu {

/// The byte that begins every sequence.
inline constexpr char kEscapeByte = '\x1b';

/// What `clear_screen` writes: SGR 0, then ED 2.
inline constexpr char kClearScreenSequence[] = "\x1b[0m\x1b[2J";

/// What `set_cursor` writes for a zero-based `row` and `column`: CUP.
inline std::string cursor_sequence(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_SEQUENCES_H_
