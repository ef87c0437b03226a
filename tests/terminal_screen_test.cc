/*
 * Checks how much of a screen a terminal of a given size would hide, first for a single size, then
 * against what 80 by 25 hides already, and last as the sentence told to the user. The screens are
 * built by two helpers that copy the console's opening sequence. That sequence leaves an empty row
 * above the text and one column before its first line, and the expected figures count both.
 */
#include "console/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dotmenu {
namespace {

// A screen as the console writes it: the clear, the cursor at row 1,
// column 1, then `text`, its line feeds as CR LF.
std::string screen_of(const std::string& text) {
  // The sequence counts from 1, so "2;2" is row 1, column 1 counted from 0.
  std::string bytes = "\x1b[0m\x1b[2J\x1b[2;2H";
  for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return bytes;
}

// Each line ends in a line feed, so text added after them starts on a row of its own.
std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line\n";
  return text;
}

TEST(TerminalScreen, WhatATerminalHidesOfAScreen) {
  struct Case {
    std::string screen;
    int rows, columns;
    int top_rows, wide_rows;
    const char* why;
  };
  const std::string wide(80, 'x');
  // With a title, 23 lines and a prompt, the screen has 26 rows, the empty first one included. On
  // 20 rows six scroll away, and as the empty one does not count, `top_rows` is 5. In width, 79
  // characters after the first column just fill 80, and 80 characters are one too many.
  const Case cases[] = {
      {screen_of("Title\n" + lines(3) + "prompt"), 24, 80, 0, 0, "a short screen"},
      {screen_of("Title\n" + lines(23) + "prompt"), 25, 80, 0, 0, "26 rows on 25: only the empty first row goes"},
      {screen_of("Title\n" + lines(23) + "prompt"), 24, 80, 1, 0, "and on 24 the title too"},
      {screen_of("Title\n" + lines(23) + "prompt"), 20, 80, 5, 0, "five rows of text on 20"},
      {screen_of("Title\n" + lines(23) + "\n"), 25, 80, 1, 0, "the cursor's row below the text counts"},
      {screen_of("\n\n\n" + lines(22)), 24, 80, 0, 0, "empty rows above the text do not count"},
      {screen_of("   \n" + lines(23)), 24, 80, 0, 0, "nor rows of blanks"},
      {screen_of(wide.substr(1) + "\nnext"), 25, 80, 0, 0, "a row that ends in the last column does not wrap"},
      {screen_of(wide + "\nnext"), 25, 80, 0, 1, "a row one column too wide"},
      {screen_of(wide + wide + "\nnext"), 25, 80, 0, 1, "a row twice too wide is one row"},
      {screen_of(wide + "\n" + wide), 25, 60, 0, 2, "two rows too wide for 60 columns"},
      {screen_of(std::string(78, 'x') + "\xc3\xa9\xc3\xa9"), 25, 80, 0, 1, "a UTF-8 character is one column"},
      {screen_of(std::string(70, 'x') + "\tx"), 25, 80, 0, 0, "a tab stops at the last column"},
      {screen_of(std::string(79, 'x') + "\rX\n"), 25, 80, 0, 0, "a carriage return takes the cursor back"},
      {screen_of(std::string(79, 'x') + "\b\bXY"), 25, 80, 0, 0, "and a backspace"},
      {screen_of("Title\n" + wide + "\n" + lines(21) + "prompt"), 24, 80, 0, 0, "25 rows on 24"},
      {screen_of("Title\n" + wide + "\n" + lines(21) + "prompt"), 24, 79, 1, 1, "a wrapped row pushes the title away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Hidden h = hidden_on(c.screen, c.rows, c.columns);
    EXPECT_EQ(h.top_rows, c.top_rows);
    EXPECT_EQ(h.wide_rows, c.wide_rows);
  }
}

TEST(TerminalScreen, OnlyWhatTheSmallerSizeHidesCounts) {
  // 27 rows: 80 by 25 hides the title already, 80 by 24 one row more.
  std::string tall = screen_of("Title\n" + lines(24) + "prompt");
  EXPECT_EQ(hidden_on(tall, 25, 80).top_rows, 1);
  // At 24 rows three scroll off, two of them with text; 25 rows would already hide one of these,
  // which leaves 1.
  EXPECT_EQ(hidden_for_size(tall, 24, 80).top_rows, 1);
  EXPECT_EQ(hidden_for_size(tall, 25, 80).top_rows, 0);
  EXPECT_EQ(hidden_for_size(tall, 30, 100).top_rows, 0);
  // A row too wide for 80 columns wraps there too.
  std::string wide = screen_of(std::string(90, 'x') + "\nnext");
  // The row takes 91 columns, so it wraps at 80 as well as at 79 and nothing is added. The next
  // one takes exactly 80, which fits there but not in 78.
  EXPECT_EQ(hidden_for_size(wide, 25, 79).wide_rows, 0);
  EXPECT_EQ(hidden_for_size(screen_of(std::string(79, 'x')), 25, 78).wide_rows, 1);
}

TEST(TerminalScreen, NoteNamesWhatWasOutOfSight) {
  SizeNote note;
  EXPECT_EQ(note.text(), "");
  note.saw({0, 0}, 24, 80);
  EXPECT_EQ(note.text(), "") << "nothing hidden, nothing told";
  note.saw({1, 0}, 24, 80);
  note.saw({1, 0}, 24, 80);  // the same screen again: one screen
  const std::string head = "dotmenu: the terminal had 24 rows and 80 columns, and the screens need 25 and 80: ";
  EXPECT_EQ(note.text(), head + "the top 1 row of 1 screen was out of sight\n");
  // Without this call a further `saw` counts towards the same screen, as the repeated one above
  // shows.
  note.new_screen();
  note.saw({1, 0}, 24, 80);
  EXPECT_EQ(note.text(), head + "the top 1 row of 2 screens was out of sight\n");
  note.new_screen();
  note.saw({3, 2}, 22, 79);
  // The three screens hid 1, 1 and 3 rows, hence "1 to 3"; only the last had rows too wide, hence
  // "1 screen".
  EXPECT_EQ(note.text(), "dotmenu: the terminal had 22 rows and 79 columns, and the screens need 25 and 80: "
                         "the top 1 to 3 rows of 3 screens were out of sight, and 2 rows of 1 screen ran past its "
                         "right edge\n");
}

}  // namespace
}  // namespace dotmenu
