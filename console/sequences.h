// The escape sequences that the consoles write, the same on every platform:
//   ESC "[0m"           SGR 0, select graphic rendition: default colours
//   ESC "[2J"           ED 2, erase in display: the whole screen
//   ESC "[" r ";" c "H" CUP, cursor position: row r, column c, counted from 1
// No other sequence is ever written, and no byte of a document becomes one
// (text/render.h).
#ifndef DOTMENU_CONSOLE_SEQUENCES_H_
#define DOTMENU_CONSOLE_SEQUENCES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dotmenu {

/// The byte that begins every sequence.
inline constexpr char kEscapeByte = '\x1b';

/// What `clear_screen` writes: SGR 0, then ED 2.
inline constexpr char kClearScreenSequence[] = "\x1b[0m\x1b[2J";

/// What `set_cursor` writes for a zero-based `row` and `column`: CUP.
inline std::string cursor_sequence(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

/// One of the sequences above, read back from the output.
struct OwnSequence {
  char final = 0;        ///< 'm', 'J' or 'H'; 0 when the bytes end before it
  int first = 0;         ///< its parameters, 0 where there is none
  int second = 0;
  std::size_t end = 0;   ///< the index just past it
};

/// Reads the sequence whose ESC is at `at` in `bytes`, which the console
/// itself wrote (the renderer lets no other ESC through).
inline OwnSequence read_own_sequence(std::string_view bytes, std::size_t at) {
  constexpr int kLargest = 10000;  // no screen is so large; a longer number goes no further
  OwnSequence seq;
  int* param = &seq.first;
  std::size_t i = at + 2;
  for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
    if (bytes[i] == ';') {
      param = &seq.second;
    } else if (*param < kLargest) {
      *param = *param * 10 + (bytes[i] - '0');
    }
  }
  if (i < bytes.size()) seq.final = bytes[i];
  seq.end = i + 1;
  return seq;
}

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_SEQUENCES_H_
