#include "console/output.h"

namespace dotmenu {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCarriageReturn = '\r';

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

// Only a line feed starts a line. A carriage return (the echo of Return,
// say) takes the cursor back to the start of a row that may hold text, which
// a shell's prompt would then write over; it leaves the answer as it was.
void GatheredOutput::note_line_start(const unsigned char* s, std::size_t n) {
  for (std::size_t i = n; i > 0; --i) {
    if (s[i - 1] == kCarriageReturn) continue;
    line_start_ = s[i - 1] == kLineFeed;
    return;
  }
}

}  // namespace dotmenu
