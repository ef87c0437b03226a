// A console for running the browser's routines over a document without a
// screen or a keyboard: it writes nothing, counts the screens cleared, and
// keeps the bytes of the page being shown, so that what a full page leaves
// out of the document can be found. The driver answers its key waits.
#ifndef DOTMENU_TOOLS_QUIET_CONSOLE_H_
#define DOTMENU_TOOLS_QUIET_CONSOLE_H_

#include <string>

#include "browser/driver.h"

namespace dotmenu {

class QuietConsole : public DrivenConsole {
 public:
  /// Writes nothing; keeps the bytes of the page being shown.
  void put_char(unsigned char c) override { page_ += static_cast<char>(c); }
  /// Counts the screen; a new page starts.
  void clear_screen() override {
    ++clears_;
    page_.clear();
  }
  /// Moves nothing.
  void set_cursor(int, int) override {}
  /// The driver's key; once it is given, what was written before it is let go.
  int poll_key() override {
    int key = driven_key();
    page_.clear();
    return key;
  }
  /// The same key as `poll_key`, echoed nowhere.
  int read_key_echo() override { return poll_key(); }
  /// Nothing is shown, so the encoding does not matter.
  void set_utf8_text(bool) override {}

  /// What was written since the last clear or answered key wait: at a run's
  /// stop at a continue prompt, the page, then the prompt.
  const std::string& page() const { return page_; }
  /// The number of `clear_screen` calls since the last `reset_clears`.
  int clears() const { return clears_; }
  /// Starts the count of `clear_screen` calls again.
  void reset_clears() { clears_ = 0; }

 private:
  int clears_ = 0;
  std::string page_;  // what the page being shown wrote so far
};

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_QUIET_CONSOLE_H_
