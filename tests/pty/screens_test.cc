// What a terminal of 80 by 25 shows: the rows on which the help screen, the
// pages of a long block and the recovery texts stand, and the echo of keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "pty/screen_rows.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

class Screens : public PtyTest {};

TEST_F(Screens, HelpTextsStandOnTheirRows) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
  s.type("\\");
  ASSERT_TRUE(s.wait_row(16, "Type any key to continue")) << s.screen_dump();
  expect_screen(s, help_screen_rows());
  EXPECT_EQ(s.cursor(), std::make_pair(17, 0));
  // The key that closes the help screen goes up, and the top block's up line ends the program.
  s.type("x");
  JobEvent end = s.wait_event();
  EXPECT_EQ(describe(end), "exited 0");
}

TEST_F(Screens, FirstAndSecondPageOfALongBlock) {
  TempDir dir;
  dir.write("menu.txt", long_document());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 24, " type return to continue");
  expect_screen(s, long_document_first_page());
  EXPECT_EQ(s.cursor(), std::make_pair(24, 25));

  s.type("a");  // any key turns the page; it selects nothing
  ASSERT_TRUE(s.wait_row(24, kMainPrompt)) << s.screen_dump();
  // Lines 8 to 30 began on row 2 and scrolled up by one with the prompt.
  Rows second = {{24, std::string(kMainPrompt)}};
  for (int i = 8; i <= 30; ++i) second.push_back({i - 7, "line " + std::string(i < 10 ? "0" : "") + std::to_string(i)});
  expect_screen(s, second);
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

TEST_F(Screens, RecoveryTextsStandBelowThePreviousPrompt) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
  s.type("q");  // no block has the code atopq
  ASSERT_TRUE(s.wait_row(10, "type return to continue")) << s.screen_dump();
  const Rows recovery = {
      {2, "Top of the tree"},
      {3, "a  the first child"},
      {4, "b  the second child"},
      {5, std::string(kMainPrompt) + "q"},
      {7, "COULDN'T FIND CODE, WILL RETURN TO LAST TEXT BLOCK"},
      {8, "the code being looked for was"},
      {9, ".atopq"},
      {10, "type return to continue"},
  };
  expect_screen(s, recovery);
  // The key read there is echoed; the up step from the top block ends the program.
  s.type("k");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(s.row(10), "type return to continuek");
}

TEST_F(Screens, ExtendedKeyIsEchoedAsItsGlyph) {
  struct Case {
    const char* bytes;
    const char* glyph;  // the code page 437 glyph of the key's code
    const char* why;
  };
  const Case cases[] = {
      {"\x1b[A", "\u25B2", "Up is 0x1E, a triangle"},
      {"\x1bOP", "\u2565", "F1 is 0xD2"},
      {"\x1b[1;5F", "\u2550", "Ctrl+End is 0xCD"},
      {"\x1b[Z", "\u00A0", "a key not in the table is 0xFF, shown as a no-break space"},
  };
  TempDir dir;
  dir.write("menu.txt", worked_example());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
    s.type(c.bytes);
    ASSERT_TRUE(s.wait_row(10, "type return to continue")) << s.screen_dump();
    EXPECT_EQ(s.row(5), std::string(kMainPrompt) + c.glyph);
    EXPECT_EQ(s.row(9), std::string(".atop") + c.glyph) << "the code searched for ends in the key";
    s.type("k");
    EXPECT_EQ(describe(s.wait_event()), "exited 0");
  }
}

}  // namespace
}  // namespace dotmenu
