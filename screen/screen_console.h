// A console that keeps, instead of writing them, the bytes the terminal
// console would send to a terminal; the driver answers its key waits. The
// browser's routines run over it unchanged, so that what a terminal would
// show at each key wait can be read off the kept bytes.
#ifndef DOTMENU_SCREEN_SCREEN_CONSOLE_H_
#define DOTMENU_SCREEN_SCREEN_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "browser/driver.h"
#include "text/render.h"

namespace dotmenu {

class ScreenConsole : public DrivenConsole {
 public:
  /// Where the console stands, to come back to it: `restore` undoes every
  /// output since `snapshot`.
  struct Mark {
    std::size_t length = 0;       // bytes kept
    std::size_t screen_from = 0;  // where the last clear began
    int clears = 0;
    Renderer renderer;
  };

  /// Renders the byte as the terminal console does and keeps it.
  void put_char(unsigned char c) override {
    if (quiet_) return;
    renderer_.feed(c, bytes_);
    if (keep_raw_) since_wait_.push_back(static_cast<char>(c));
  }
  /// Keeps the terminal console's clear sequence; the screen starts there.
  void clear_screen() override;
  /// Keeps the terminal console's cursor sequence.
  void set_cursor(int row, int column) override;
  /// Lets the renderer go of what it holds, as the terminal console does
  /// before each key wait, then takes the driver's key.
  int poll_key() override;
  /// The same as `poll_key`, the key echoed.
  int read_key_echo() override;
  /// As the terminal console: well-formed UTF-8 passes or every byte is a glyph.
  void set_utf8_text(bool utf8) override { renderer_.set_utf8(utf8); }

  /// Quiet, the console keeps nothing but counts the clears.
  void set_quiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }
  /// Starts over with `screen` (the bytes since a clear, or since the start)
  /// as what the terminal shows; counts clears from 0.
  void start_over(std::string_view screen);
  /// Lets the renderer go of what it holds, as the terminal console does when the program ends.
  void settle() {
    if (!quiet_) renderer_.flush(bytes_);
  }
  Mark snapshot() const { return {bytes_.size(), screen_from_, clears_, renderer_}; }
  void restore(const Mark& m);

  /// The bytes a terminal needs to show the present screen: from the last clear on.
  std::string_view screen_bytes() const { return std::string_view(bytes_).substr(screen_from_); }
  /// The raw bytes written before the first key wait, or after the key of
  /// a recovery: the words of an error that ends the program there.
  const std::string& since_wait() const { return since_wait_; }
  /// Screens cleared since `start_over`.
  int clears() const { return clears_; }

 private:
  std::string bytes_;  // what the terminal console would have sent
  std::size_t screen_from_ = 0;
  int clears_ = 0;
  Renderer renderer_;
  bool quiet_ = false;
  bool keep_raw_ = true;  // `since_wait_` is being kept
  std::string since_wait_;
};

}  // namespace dotmenu

#endif  // DOTMENU_SCREEN_SCREEN_CONSOLE_H_
