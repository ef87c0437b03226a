#include "console/terminal_screen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "console/console.h"
#include "console/sequences.h"
#include "console/signals.h"
#include "text/codec.h"

namespace dotmenu {

namespace {

// The record of a screen that is never cleared keeps at most this much; the
// largest page of the largest document stays far below it.
constexpr std::size_t kScreenLimit = 1024 * 1024;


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
    while (from < text_.size() && is_utf8_continuation(static_cast<unsigned char>(text_[from]))) ++from;
  }
  text_.erase(0, from);
  cleared_ = false;
}

namespace {

// Where a terminal's cursor is as it takes the bytes of a screen.
struct Cursor {
  int rows;
  int columns;
  int row = 0;               // counted from the screen's first row, scrolled away or not
  int column = 0;
  bool wrap_due = false;     // a character went to the last column: the next one wraps
  bool row_wrapped = false;  // the row since the last line feed has wrapped
  int lowest = 0;            // the lowest row the cursor has been on
  int first_text = -1;       // the first row with a character other than a blank, or -1
  int wide_rows = 0;

  // The terminal's top row, once the rows below have scrolled it.
  int top() const { return lowest + 1 > rows ? lowest + 1 - rows : 0; }
  void down() {
    ++row;
    lowest = std::max(lowest, row);
  }
  // A character `width` columns wide (0 for a mark that joins the one
  // before it); a wide one that does not fit in the row's last column goes
  // whole to the next row, as terminals put it.
  void character(unsigned char c, int width) {
    if (width == 0) return;
    if (wrap_due || column + width > columns) {
      wrap_due = false;
      column = 0;
      down();
      if (!row_wrapped) ++wide_rows;
      row_wrapped = true;
    }
    if (c != ' ' && first_text < 0) first_text = row;
    if (column + width < columns) {
      column += width;
    } else {
      column = columns - 1;
      wrap_due = true;
    }
  }
  void control(unsigned char c) {
    constexpr int kTabStop = 8;
    if (c == '\n') {
      down();
      row_wrapped = false;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\b') {
      column = std::max(0, column - 1);
    } else if (c == '\t') {
      column = std::min(columns - 1, (column / kTabStop + 1) * kTabStop);
    } else {
      return;  // the bell
    }
    wrap_due = false;
  }
  // CUP: a place on the rows in sight.
  void place(int r, int c) {
    row = top() + std::max(r, 1) - 1;
    lowest = std::max(lowest, row);
    column = std::min(std::max(c, 1), columns) - 1;
    wrap_due = false;
  }
};

// Takes the sequence at `at` (this console writes only SGR, ED and CUP, and
// only CUP moves the cursor); returns the index of its last byte.
// How many columns the character at `at` takes on a terminal: two for the
// wide characters of East Asian scripts (and the emoji shown so), none for
// the combining marks and the joiners, one for every other character, the
// glyphs of code page 437 and the bytes that are no UTF-8 among them.
int columns_of(std::string_view s, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(s[at]);
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > s.size()) return 1;
  char32_t cp = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (!is_utf8_continuation(static_cast<unsigned char>(s[at + i]))) return 1;
    cp = (cp << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  }
  struct Range {
    char32_t first, last;
  };
  constexpr Range kNone[] = {{0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}};
  constexpr Range kTwo[] = {{0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3040, 0xA4CF},
                            {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
                            {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
                            {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  auto in = [cp](const auto& ranges) {
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
  };
  if (in(kNone)) return 0;
  return in(kTwo) ? 2 : 1;
}

std::size_t take_sequence(std::string_view s, std::size_t at, Cursor& cursor) {
  OwnSequence seq = read_own_sequence(s, at);
  if (seq.final == 'H') cursor.place(seq.first, seq.second);
  return seq.end - 1;
}

}  // namespace

Hidden hidden_on(std::string_view screen, int rows, int columns) {
  Cursor cursor{rows, columns};
  for (std::size_t i = 0; i < screen.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(screen[i]);
    if (screen[i] == kEscapeByte && i + 1 < screen.size() && screen[i + 1] == '[') {
      i = take_sequence(screen, i, cursor);
    } else if (c < 0x20 || c == 0x7F) {
      cursor.control(c);
    } else if (!is_utf8_continuation(static_cast<unsigned char>(screen[i]))) {
      cursor.character(c, columns_of(screen, i));
    }
  }
  Hidden hidden;
  // The rows scrolled away above the first row of text were empty.
  if (cursor.first_text >= 0) hidden.top_rows = std::max(0, cursor.top() - cursor.first_text);
  hidden.wide_rows = cursor.wide_rows;
  return hidden;
}

Hidden hidden_for_size(std::string_view screen, int rows, int columns) {
  if (rows >= Console::kRows && columns >= Console::kColumns) return {};
  Hidden here = hidden_on(screen, rows, columns);
  Hidden made_for = hidden_on(screen, Console::kRows, Console::kColumns);
  return {std::max(0, here.top_rows - made_for.top_rows), std::max(0, here.wide_rows - made_for.wide_rows)};
}

void SizeNote::new_screen() {
  add(done_, current_);
  current_ = Hidden{};
}

void SizeNote::add(Losses& to, const Hidden& screen) {
  if (screen.top_rows > 0) {
    to.fewest = to.screens == 0 ? screen.top_rows : std::min(to.fewest, screen.top_rows);
    to.most = std::max(to.most, screen.top_rows);
    ++to.screens;
  }
  if (screen.wide_rows > 0) {
    to.wide_rows += screen.wide_rows;
    ++to.wide_screens;
  }
}

void SizeNote::saw(const Hidden& hidden, int rows, int columns) {
  if (hidden.top_rows <= current_.top_rows && hidden.wide_rows <= current_.wide_rows) return;
  current_.top_rows = std::max(current_.top_rows, hidden.top_rows);
  current_.wide_rows = std::max(current_.wide_rows, hidden.wide_rows);
  rows_ = rows_ == 0 ? rows : std::min(rows_, rows);
  columns_ = columns_ == 0 ? columns : std::min(columns_, columns);
  write_note();
}

namespace {

const char* plural(int n) { return n == 1 ? "" : "s"; }

}  // namespace

// "dotmenu: the terminal had 24 rows and 80 columns, and the screens need 25
// and 80: the top 1 row of 3 screens was out of sight", with ", and 2 rows of
// 1 screen ran past its right edge" where rows were too wide.
void SizeNote::write_note() {
  Losses all = done_;
  add(all, current_);
  set_crash_note(nullptr, 0);
  char top[96] = "";
  if (all.screens > 0 && all.fewest == all.most) {
    std::snprintf(top, sizeof top, "the top %d row%s of %d screen%s %s out of sight", all.most, plural(all.most),
                  all.screens, plural(all.screens), all.most == 1 ? "was" : "were");
  } else if (all.screens > 0) {
    std::snprintf(top, sizeof top, "the top %d to %d rows of %d screens were out of sight", all.fewest, all.most,
                  all.screens);
  }
  char wide[96] = "";
  if (all.wide_rows > 0) {
    std::snprintf(wide, sizeof wide, "%s%d row%s of %d screen%s ran past its right edge", all.screens > 0 ? ", and " : "",
                  all.wide_rows, plural(all.wide_rows), all.wide_screens, plural(all.wide_screens));
  }
  int n = std::snprintf(note_, sizeof note_, "dotmenu: the terminal had %d rows and %d columns, and the screens need %d and %d: %s%s\n",
                        rows_, columns_, Console::kRows, Console::kColumns, top, wide);
  length_ = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof note_ - 1) : 0;
  set_crash_note(note_, length_);
}

}  // namespace dotmenu
