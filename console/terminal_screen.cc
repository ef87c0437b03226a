#include "console/terminal_screen.h"

#include <algorithm>
#include <cstdio>

#include "console/signals.h"

namespace dotmenu {

namespace {

// The record of a screen that is never cleared keeps at most this much; the
// largest page of the largest document stays far below it.
constexpr std::size_t kScreenLimit = 1024 * 1024;

// The size the screens are made for; a smaller terminal hides some of their rows.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void ScreenRecord::clear(std::size_t at) {
  text_.clear();
  from_ = at;
  cleared_ = true;
}

// Past the limit only the last part stays, from the start of a line (or
// failing that, of a character), so that the redraw shows the same last rows.
void ScreenRecord::record(const std::string& gathered) {
  text_.append(gathered, from_, std::string::npos);
  if (text_.size() <= kScreenLimit) return;
  std::size_t from = text_.find('\n', text_.size() - kScreenLimit / 2);
  if (from != std::string::npos) {
    ++from;
  } else {
    from = text_.size() - kScreenLimit / 2;
    while (from < text_.size() && is_utf8_continuation(text_[from])) ++from;
  }
  text_.erase(0, from);
  cleared_ = false;
}

void SizeNote::saw(int rows, int columns) {
  if (smallest_rows_ != 0 && rows >= smallest_rows_ && columns >= smallest_columns_) return;
  if (smallest_rows_ == 0 || rows < smallest_rows_) smallest_rows_ = rows;
  if (smallest_columns_ == 0 || columns < smallest_columns_) smallest_columns_ = columns;
  if (smallest_rows_ >= kScreenRows && smallest_columns_ >= kScreenColumns) return;
  set_crash_note(nullptr, 0);
  int n = std::snprintf(note_, sizeof note_,
                        "dotmenu: the terminal had %d rows and %d columns; screens need %d rows and %d columns, "
                        "so some rows were out of sight\n",
                        smallest_rows_, smallest_columns_, kScreenRows, kScreenColumns);
  length_ = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof note_ - 1) : 0;
  set_crash_note(note_, length_);
}

}  // namespace dotmenu
