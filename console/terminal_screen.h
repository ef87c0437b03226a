// What the terminal console keeps of the screen it shows: the bytes of the
// current screen, which a redraw writes again, and the note of what a
// terminal too small for the screens hid of them, written on standard error
// after the end.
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

/// What a terminal hides of a screen: the rows of text scrolled away at its
/// top (the empty rows a screen begins with do not count), and the rows too
/// wide for it, which it wraps onto the next.
struct Hidden {
  int top_rows = 0;   ///< rows of text above the terminal's first row
  int wide_rows = 0;  ///< rows wider than its columns
};

/// What a terminal of `rows` by `columns` hides of the screen whose bytes,
/// from its clear on, are `screen`, as a terminal shows them: a line feed
/// goes down a row, and scrolls at the bottom; a carriage return, a
/// backspace and a tab move along the row; a character in the last column
/// leaves the wrap to the next one; a UTF-8 character takes one column.
Hidden hidden_on(std::string_view screen, int rows, int columns);

/// What a terminal of `rows` by `columns` hides of `screen` beyond what one of
/// the screens' own size, 25 by 80, hides of it: what it hid for being smaller.
Hidden hidden_for_size(std::string_view screen, int rows, int columns);

/// What was out of sight on a terminal smaller than the screens, over all the
/// screens shown, and the line that tells the user of it. The line is kept in
/// place, so that a crash handler can write it too.
class SizeNote {
 public:
  /// The screen shown until now is done with; the next `saw` is of another.
  void new_screen();
  /// Notes what a terminal of `rows` and `columns` hid of the current screen
  /// for being smaller than the screens (`hidden_for_size`).
  void saw(const Hidden& hidden, int rows, int columns);
  /// The line to write, or empty when nothing was out of sight.
  std::string_view text() const { return {note_, length_}; }

 private:
  /// What the screens done with, and the current one, lost between them.
  struct Losses {
    int screens = 0;       // screens that lost top rows
    int fewest = 0;        // the fewest top rows one of them lost
    int most = 0;          // and the most
    int wide_rows = 0;     // rows wider than the terminal, over all screens
    int wide_screens = 0;  // screens with such rows
  };
  static void add(Losses& to, const Hidden& screen);
  void write_note();

  Losses done_;           // the screens done with
  Hidden current_;        // the most the current screen lost at any one time
  int rows_ = 0;          // the fewest rows of a terminal that hid something
  int columns_ = 0;       // the fewest columns of one
  char note_[256] = {};   // the line of `text`
  std::size_t length_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_SCREEN_H_
