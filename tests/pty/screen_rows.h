// Whole screens as the pseudo-terminal tests expect them: the same rows on a
// POSIX terminal and on wine's console.
#ifndef DOTMENU_TESTS_PTY_SCREEN_ROWS_H_
#define DOTMENU_TESTS_PTY_SCREEN_ROWS_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pty/pty_session.h"

namespace dotmenu {

/// Rows 0 to 24 as they should read; unlisted rows are blank.
using Rows = std::vector<std::pair<int, std::string>>;

/// Expects the whole screen of `s` to read `rows`.
inline void expect_screen(const PtySession& s, const Rows& rows) {
  std::vector<std::string> want(25);
  for (const auto& [r, text] : rows) want[r] = text;
  EXPECT_EQ(s.screen(), want) << s.screen_dump();
}

/// The help screen, with the cursor left at row 17, column 0.
inline Rows help_screen_rows() {
  return {
      {2, "        dotmenu, a text menu browser, version 1.1"},
      {4, "Scrolling down to a selection"},
      {5, "  To select a letter type the letter of your choice."},
      {7, "You may look at the dot code for this section by"},
      {8, "   pressing ? this will display the codes for you until"},
      {9, "   ? is pressed again."},
      {12, "Press escape key to return to top menu"},
      {13, "Press z key to go up one level"},
      {16, "Type any key to continue"},
  };
}

/// The first page of `long_document()`. The prompt's line feed has scrolled
/// the page up by one row: the rest of the header line, from column 1, went
/// from row 1 to row 0.
inline Rows long_document_first_page() {
  Rows first = {{0, "  Long block"}, {24, " type return to continue"}};
  for (int i = 1; i <= 23; ++i) first.push_back({i, "line " + std::string(i < 10 ? "0" : "") + std::to_string(i)});
  return first;
}

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_PTY_SCREEN_ROWS_H_
