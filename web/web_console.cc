/*
 * Gathers the browser's screen output in memory and answers its key waits with the driver's keys,
 * with `next_` counting along so that each key meets its own echo flag.
 */
#include "web/web_console.h"

#include <limits>

namespace dotmenu {

void WebConsole::put_bytes(const unsigned char* s, std::size_t n) {
  // Nothing is written out here: the page takes the whole text at the wait.
  output_.put(s, n, std::numeric_limits<std::size_t>::max(), [] {});
}

int WebConsole::poll_key() {
  output_.settle();
  int key = next_key();
  return key == kEndOfInput ? kNoKey : key;
}

int WebConsole::read_key_echo() {
  output_.settle();
  int key = next_key();
  if (key == kEndOfInput) return kKeyEnd;
  if (!last_extended_) put_char(static_cast<unsigned char>(key));
  // Reported as an end only after the echo above, whereas the end of the input returned earlier,
  // unechoed.
  return key == kEndOfFileKey ? kKeyEnd : key;
}

void WebConsole::begin_run(const std::vector<bool>* extended, std::size_t first) {
  extended_ = extended;
  next_ = first;
  ended_ = false;
}

std::string WebConsole::take_output() {
  std::string text;
  text.swap(output_.text());
  return text;
}

int WebConsole::next_key() {
  int key = driven_key();
  if (key == kEndOfInput) {
    ended_ = true;
    return key;
  }
  // Must come before the increment: `next_` still indexes the key just taken.
  last_extended_ = extended_ != nullptr && next_ < extended_->size() && (*extended_)[next_];
  ++next_;
  return key;
}

}  // namespace dotmenu
