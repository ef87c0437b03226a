// What the terminal console keeps of the screen it shows: the bytes of the
// current screen, which a redraw writes again, and the note of a terminal
// too small for the screens, written on standard error after the end.
#ifndef DOTMENU_CONSOLE_TERMINAL_SCREEN_H_
#define DOTMENU_CONSOLE_TERMINAL_SCREEN_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dotmenu {

/// The bytes written since the last clear, the clear included, kept to a
/// limit: past it only the last part stays, from the start of a line.
class ScreenRecord {
 public:
  /// A clear begins a new screen at `at` in the gathered output.
  void clear(std::size_t at);
  /// Keeps what `gathered` adds to the current screen.
  void record(const std::string& gathered);
  /// The gathered output was written or dropped: the next begins the screen's next bytes.
  void written() { from_ = 0; }

  /// The screen's bytes, which begin with a clear when `cleared()`.
  const std::string& text() const { return text_; }
  bool cleared() const { return cleared_; }

 private:
  std::string text_;        // what was written since the last clear, the clear included
  std::size_t from_ = 0;    // where in the gathered output the bytes of the current screen begin
  bool cleared_ = false;    // `text_` begins with a clear
};

/// The smallest size of the terminal seen while a screen was shown, and the
/// line that tells the user of it when it was smaller than the screens. The
/// line is kept in place, so that a crash handler can write it too.
class SizeNote {
 public:
  /// Notes a terminal of `rows` and `columns` (both above 0).
  void saw(int rows, int columns);
  /// The line to write, or empty.
  std::string_view text() const { return {note_, length_}; }

 private:
  int smallest_rows_ = 0;     // the fewest rows seen while a screen was shown; 0 while none was seen
  int smallest_columns_ = 0;  // the fewest columns seen while a screen was shown; 0 while none was seen
  char note_[160] = {};       // the line of `text`
  std::size_t length_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_SCREEN_H_
