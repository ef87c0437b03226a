// A console for running the browser's routines over a document without a
// screen or a keyboard: it writes nothing, counts the screens cleared, and
// keeps the bytes of each page shown, so that what a full page leaves out of
// the document can be found. The driver answers its key waits.
#ifndef DOTMENU_CHECK_QUIET_CONSOLE_H_
#define DOTMENU_CHECK_QUIET_CONSOLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/driver.h"

namespace dotmenu {

class QuietConsole : public DrivenConsole {
 public:
  /// Writes nothing; keeps the bytes of the page being shown.
  void put_char(unsigned char c) override {
    if (clears_ > 0) pages_[clears_ - 1] += static_cast<char>(c);
  }
  /// The same for `n` bytes at once.
  void put_bytes(const unsigned char* s, std::size_t n) override {
    if (clears_ > 0) pages_[clears_ - 1].append(reinterpret_cast<const char*>(s), n);
  }
  /// Counts the screen; a new page starts.
  void clear_screen() override {
    if (clears_ == pages_.size()) pages_.emplace_back();
    pages_[clears_++].clear();
  }
  /// Moves nothing.
  void set_cursor(int, int) override {}
  /// The driver's key.
  int poll_key() override { return driven_key(); }
  /// The same key as `poll_key`, echoed nowhere.
  int read_key_echo() override { return driven_key(); }
  /// Nothing is shown, so the encoding does not matter.
  void set_utf8_text(bool) override {}

  /// The number of `clear_screen` calls since the last `reset_clears`.
  int clears() const { return static_cast<int>(clears_); }
  /// What was written after the clear numbered `n` (from 0) since the last
  /// `reset_clears`, up to the next clear: a page, and what followed it.
  const std::string& page(int n) const { return pages_[static_cast<std::size_t>(n)]; }
  /// Starts the count of `clear_screen` calls again; nothing is kept until the next.
  void reset_clears() { clears_ = 0; }

 private:
  std::size_t clears_ = 0;
  std::vector<std::string> pages_;  // the first `clears_` hold what each screen got
};

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_QUIET_CONSOLE_H_
