#include "console/output.h"

namespace dotmenu {

namespace {

constexpr char kLineEnd[] = "\r\n";

}  // namespace

std::size_t GatheredOutput::clear_screen() {
  settle();
  std::size_t at = text_.size();
  text_ += kClearScreenSequence;
  return at;
}

void GatheredOutput::set_cursor(int row, int column) {
  settle();
  text_ += cursor_sequence(row, column);
  line_start_ = column == 0;
}

void GatheredOutput::end_line(bool on_screen) {
  settle();
  if (on_screen && !line_start_) {
    text_ += kLineEnd;
    line_start_ = true;
  }
}

void GatheredOutput::discard() {
  std::string unused;
  renderer_.flush(unused);
  text_.clear();
}

void GatheredOutput::note_line_start(const unsigned char* s, std::size_t n) {
  line_start_ = s[n - 1] == '\n' || s[n - 1] == '\r';
}

}  // namespace dotmenu
