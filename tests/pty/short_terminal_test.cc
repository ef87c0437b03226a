// What a terminal one row short of 25 shows of each kind of screen: every
// screen begins with an empty row (a later page of a long block with two),
// which such a terminal scrolls away, so only a screen that fills all 25 rows
// loses a row of text there, and one that `?` makes taller loses one row more
// than on 80 by 25.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

constexpr int kTopPromptRow = 5;  // of the document below, on 80 by 25
constexpr std::string_view kContinueRow = " type return to continue";
constexpr std::string_view kSecondPrompt = "please type letter of choice, z is up . is quit   ?";

// A short top block; under key a a block of 80 lines (four pages), under b,
// c and d blocks of 23, 22 and 21 lines.
std::string sizes_document() {
  std::string text = "\n.aaaaa Top\none\ntwo\nthree\n.ytop\n.zzz\n";
  text += ".atopa Long\n" + numbered_lines('a', 80) + ".ylng\n.zaaaaa\n";
  text += ".atopb Lines23\n" + numbered_lines('b', 23) + ".yb23\n.zaaaaa\n";
  text += ".atopc Lines22\n" + numbered_lines('c', 22) + ".yc22\n.zaaaaa\n";
  text += ".atopd Lines21\n" + numbered_lines('d', 21) + ".yd21\n.zaaaaa\n";
  return crlf(text);
}

class ShortTerminal : public PtyTest {};

TEST_F(ShortTerminal, OneRowShortLosesTextOnlyWhereAScreenFillsAllRows) {
  TempDir dir;
  dir.write("sizes.txt", sizes_document());
  struct Case {
    std::string keys;
    std::string last_row;  // what the last row shows once the screen is drawn
    std::string top_25;    // the top row on 80 by 25
    std::string top_24;    // and on 80 by 24
    const char* why;
  };
  const std::vector<Case> cases = {
      {"a", std::string(kContinueRow), "  Long", "a line 1", "a first page loses its title line"},
      {"a ", std::string(kContinueRow), "a line 23", "a line 24",
       "a later page loses its first line, the one repeated from the page before"},
      {"a  ", std::string(kContinueRow), "a line 46", "a line 47", "so does every later page but the last"},
      {"a   ", std::string(kMainPrompt), "", "a line 58", "the last page loses only empty rows"},
      {"b", std::string(kMainPrompt), "  Lines23", "b line 1", "a block of 23 lines loses its title line"},
      {"c", std::string(kMainPrompt), "", "  Lines22", "a block of 22 lines loses only its empty row"},
      {"d?", std::string(kSecondPrompt), "d line 1", "d line 2",
       "? makes a block of 21 lines taller than 25 rows: one row more is lost"},
  };
  for (const Case& c : cases) {
    for (int rows : {25, 24}) {
      SCOPED_TRACE(std::string(c.why) + ", on 80 by " + std::to_string(rows));
      PtySession& s = start(launch_in(dir.path(), {"sizes.txt"}), kTopPromptRow);
      if (rows != 25) {
        s.blank_screen();
        s.resize(rows, 80);
        ASSERT_TRUE(s.wait_row(kTopPromptRow, kMainPrompt)) << s.screen_dump();
      }
      s.type(c.keys);
      ASSERT_TRUE(s.wait_row(rows - 1, c.last_row)) << s.screen_dump();
      s.pump(20);
      EXPECT_EQ(s.row(0), rows == 25 ? c.top_25 : c.top_24) << s.screen_dump();
      s.type("\x1b");  // ends at a page's continue prompt too, where "." turns the page
      EXPECT_EQ(describe(s.wait_event()), "exited 0");
    }
  }
}

}  // namespace
}  // namespace dotmenu
