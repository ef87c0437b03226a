// The byte renderer: what each byte the program writes becomes on a UTF-8
// terminal. Printable ASCII, carriage return, backspace, bell and tab pass;
// a line feed goes out as carriage return and line feed; every other control
// byte shows as its code page 437 glyph, so no byte of a document can reach
// the terminal as a control sequence. Bytes above 0x7F pass as UTF-8 when
// they form a well-formed sequence (and UTF-8 is on), else they show as
// their code page 437 glyphs.
#ifndef DOTMENU_CONSOLE_RENDER_H_
#define DOTMENU_CONSOLE_RENDER_H_

#include <cstddef>
#include <string>

#include "text/codec.h"

namespace dotmenu {

/// Turns the bytes the program writes into what a UTF-8 terminal must receive.
class Renderer {
 public:
  /// Chooses whether well-formed UTF-8 passes as it stands (true, the start
  /// value) or every byte above 0x7F shows as its code page 437 glyph (false).
  void set_utf8(bool utf8) { utf8_ = utf8; }
  /// Appends to `out` what byte `b` shows as; may hold back the first bytes of a UTF-8 sequence until it is complete.
  void feed(unsigned char b, std::string& out) {
    if (held_n_ == 0 && is_printable_ascii(b)) {
      out.push_back(static_cast<char>(b));
      return;
    }
    feed_slow(b, out);
  }
  /// Appends what the `n` bytes at `s` show as, as `feed` of each would; a
  /// run of printable ASCII goes on in one piece.
  void feed(const unsigned char* s, std::size_t n, std::string& out);
  /// Appends any bytes still held back, each as its code page 437 glyph.
  void flush(std::string& out);

 private:
  /// The bytes that pass as they stand whatever the mode: space to "~".
  static bool is_printable_ascii(unsigned char b) { return b >= 0x20 && b < 0x7F; }
  /// Everything but printable ASCII with nothing held back.
  void feed_slow(unsigned char b, std::string& out);
  /// Appends the held sequence as it stands (well-formed) or as glyphs up to
  /// the byte that broke it, which is fed again.
  void put_held(const Utf8Decode& d, std::string& out);
  /// Appends a byte that is not part of a UTF-8 sequence.
  static void put_single(unsigned char b, std::string& out);

  bool utf8_ = true;           // well-formed UTF-8 passes as it stands
  unsigned char held_[4] = {}; // the start of a UTF-8 sequence not yet complete
  std::size_t held_n_ = 0;     // how many bytes of `held_` are in use
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_RENDER_H_
