/*
 * Appends to `bytes_` what a terminal would be sent, letting the renderer go of held bytes before
 * each sequence or key wait so that the order stays true.
 */
#include "screen/screen_console.h"

#include "console/sequences.h"

namespace dotmenu {

void ScreenConsole::clear_screen() {
  ++clears_;
  if (quiet_) return;
  renderer_.flush(bytes_);
  screen_from_ = bytes_.size();
  bytes_ += kClearScreenSequence;
}

void ScreenConsole::set_cursor(int row, int column) {
  if (quiet_) return;
  renderer_.flush(bytes_);
  bytes_ += cursor_sequence(row, column);
}

int ScreenConsole::poll_key() {
  if (!quiet_) renderer_.flush(bytes_);
  keep_raw_ = false;
  return driven_key();
}

int ScreenConsole::read_key_echo() {
  int key = poll_key();
  put_char(static_cast<unsigned char>(key));
  since_wait_.clear();
  keep_raw_ = true;
  return key;
}

void ScreenConsole::start_over(std::string_view screen) {
  bytes_.assign(screen);
  screen_from_ = 0;
  clears_ = 0;
}

void ScreenConsole::restore(const Mark& m) {
  // Cutting the tail is enough as long as output was only appended since the mark; a `start_over`
  // in between would break that.
  bytes_.resize(m.length);
  screen_from_ = m.screen_from;
  clears_ = m.clears;
  renderer_ = m.renderer;
}

}  // namespace dotmenu
