/*
 * Rendered output gathers in `out_` until the next key poll counts and discards it.
 */
#include "bench_console.h"

#include "console/sequences.h"

namespace dotmenu {

void BenchConsole::clear_screen() {
  if (render_) out_ += kClearScreenSequence;
}

void BenchConsole::set_cursor(int row, int column) {
  if (render_) out_ += cursor_sequence(row, column);
}

int BenchConsole::poll_key() {
  drop_output();
  if (keys_.empty()) return 'x';
  if (next_ >= keys_.size()) return kNoKey;
  return static_cast<unsigned char>(keys_[next_++]);
}

// With keys "ab" the third call returns kKeyEnd and echoes nothing.
int BenchConsole::read_key_echo() {
  int key = poll_key();
  if (key == kNoKey) return kKeyEnd;
  put_char(static_cast<unsigned char>(key));
  return key;
}

// The flush precedes the count so that whatever it adds to `out_` is included.
void BenchConsole::drop_output() {
  renderer_.flush(out_);
  rendered_ += out_.size();
  out_.clear();
}

}  // namespace dotmenu
