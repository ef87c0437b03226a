/*
 * Feeds terminal output to a libvterm terminal and reads the screen back as one UTF-8 string per
 * row. One terminal lives as long as the object; `rows_after` resets it, writes the bytes and then
 * has `row` collect each line, so no call builds on the screen of the one before.
 */
#include "html/vterm_screen.h"

#include <vterm.h>

namespace dotmenu {

namespace {

// The lead byte takes the bits above the six-bit groups: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29,
// the bytes C3 A9.
void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

VtermScreen::VtermScreen() : vt_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm wants a screen reset before its first use.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

std::vector<std::string> VtermScreen::rows_after(std::string_view bytes) {
  vterm_screen_reset(screen_, 1);
  vterm_input_write(vt_, bytes.data(), bytes.size());
  std::vector<std::string> rows;
  rows.reserve(kRows);
  for (int r = 0; r < kRows; ++r) rows.push_back(row(r));
  return rows;
}

// A cell holds a character and the marks combined with it; a wide
// character's second cell is skipped.
std::string VtermScreen::row(int r) const {
  std::string text;
  for (int col = 0; col < kColumns; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, col}, &cell);
    // A cell never written holds 0; a space in its place keeps the text after it in its column.
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(cell.chars[i], text);
    // For a width of 2 this adds one and the loop adds the other.
    if (cell.width > 1) col += cell.width - 1;
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace dotmenu
