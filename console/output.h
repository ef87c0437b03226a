// The output half that the terminal console and the Windows console share:
// the bytes the program writes, rendered (text/render.h) and gathered
// with the sequences of the clear and the cursor (console/sequences.h) until
// the console writes them out, and whether they leave the cursor at the
// start of a line, which decides the line end of a tidy end.
#ifndef DOTMENU_CONSOLE_OUTPUT_H_
#define DOTMENU_CONSOLE_OUTPUT_H_

#include <cstddef>
#include <string>

#include "text/render.h"
#include "console/sequences.h"

namespace dotmenu {

class GatheredOutput {
 public:
  /// Renders the `n` bytes at `s` onto the gathered text, calling `full()`
  /// each time the text has reached `limit` bytes; `full` writes it out.
  template <class Full>
  void put(const unsigned char* s, std::size_t n, std::size_t limit, Full full) {
    // In parts, so that the text grows past its limit by little, and is
    // written out about as often as byte by byte.
    constexpr std::size_t kPart = 256;
    while (n > 0) {
      std::size_t part = n < kPart ? n : kPart;
      renderer_.feed(s, part, text_);
      note_line_start(s, part);
      s += part;
      n -= part;
      // Only what the renderer has let go is written: a byte it still holds
      // may complete a character with the bytes that follow.
      if (text_.size() >= limit) full();
    }
  }
  /// Gathers the clear of the screen; returns where in `text()` its bytes begin.
  std::size_t clear_screen();
  /// Gathers the cursor's move to a zero-based `row` and `column`.
  void set_cursor(int row, int column);
  /// Lets go of the bytes the renderer holds back, each as its glyph.
  void settle() { renderer_.flush(text_); }
  /// Settles, then adds one CR LF when `on_screen` and the cursor is inside a
  /// line, so that what a shell writes next starts a line of its own.
  void end_line(bool on_screen);
  /// Drops the text and the bytes the renderer holds back.
  void discard();
  /// The output so far leaves the cursor at the start of a line.
  bool at_line_start() const { return line_start_; }
  /// Chooses whether well-formed UTF-8 passes as it stands (text/render.h).
  void set_utf8(bool utf8) { renderer_.set_utf8(utf8); }

  /// The text gathered and not yet written; the console empties it once written.
  std::string& text() { return text_; }

 private:
  void note_line_start(const unsigned char* s, std::size_t n);

  Renderer renderer_;       // turns written bytes into terminal-safe bytes
  std::string text_;        // gathered since the last write
  bool line_start_ = true;  // the output so far leaves the cursor at the start of a line
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_OUTPUT_H_
