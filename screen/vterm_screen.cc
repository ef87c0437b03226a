/*
 * Replays a byte stream on a freshly reset emulator and reads the cell grid back as text, one
 * string a row, so that nothing of an earlier call shows through.
 */
#include "screen/vterm_screen.h"

#include <vterm.h>

#include "text/codec.h"

namespace dotmenu {

VtermScreen::VtermScreen() : vt_(vterm_new(Console::kRows, Console::kColumns)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

std::vector<std::string> VtermScreen::rows_after(std::string_view bytes) {
  vterm_screen_reset(screen_, 1);
  vterm_input_write(vt_, bytes.data(), bytes.size());
  std::vector<std::string> rows;
  rows.reserve(Console::kRows);
  for (int r = 0; r < Console::kRows; ++r) rows.push_back(row(r));
  return rows;
}

// A cell holds a character and the marks combined with it; a wide
// character's second cell is skipped.
std::string VtermScreen::row(int r) const {
  std::string text;
  for (int col = 0; col < Console::kColumns; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, col}, &cell);
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(cell.chars[i], text);
    // A width of 2 adds 1 here, and the loop adds the other.
    if (cell.width > 1) col += cell.width - 1;
  }
  // For a blank row `find_last_not_of` gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace dotmenu
