// A console for running the browser's routines over a document without a
// screen or a keyboard: it writes nothing, counts the screens cleared, and
// answers every key wait at once, so a long block pages through to its end.
#ifndef DOTMENU_TOOLS_QUIET_CONSOLE_H_
#define DOTMENU_TOOLS_QUIET_CONSOLE_H_

#include "console/console.h"

namespace dotmenu {

class QuietConsole : public Console {
 public:
  /// Writes nothing.
  void put_char(unsigned char) override {}
  /// Counts the screen.
  void clear_screen() override { ++clears_; }
  /// Moves nothing.
  void set_cursor(int, int) override {}
  /// Always has a key, never Escape: the key that turns a page.
  int poll_key() override { return kContinueKey; }
  /// A key is always there.
  bool wait_keyboard() override { return true; }
  /// The same key as `poll_key`, echoed nowhere.
  int read_key_echo() override { return kContinueKey; }
  /// Nothing is shown, so the encoding does not matter.
  void set_utf8_text(bool) override {}

  /// The number of `clear_screen` calls since the last `reset_clears`.
  int clears() const { return clears_; }
  /// Starts the count of `clear_screen` calls again from 0.
  void reset_clears() { clears_ = 0; }

 private:
  // A blank: an ordinary key that no prompt takes as a command.
  static constexpr int kContinueKey = ' ';
  int clears_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_QUIET_CONSOLE_H_
