/*
 * Feeds scripted keys to the prompt and help code through a recording console, then compares the
 * exact bytes written, the exit status and, for help, the number of keys read. The prompt cases go
 * through one helper that builds a fresh browser on the top code, so a flag switched in one case
 * cannot reach the next. Whether the call returns or ends the program, the helper gives back the
 * flag and the output as they stood then.
 */
#include "browser/prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "browser/startup.h"
#include "support/recording_console.h"
#include "support/run_browser.h"

namespace dotmenu {
namespace {

// Compared byte for byte, so the double and triple blanks count; the escaped backslash is a single
// byte on the screen.
const std::string kMain = "please type letter of choice, z is up \\ is help  esc is quit ?";
const std::string kSecond = "please type letter of choice, z is up . is quit   ?";
const std::string kLabel = "the code for this text is  ";

// A call either returns or ends the program, so one of `key` and `status` stays -1.
struct Prompted {
  int key = -1;       // what prompt_choice returned, -1 if it ended the program
  int status = -1;    // the exit status, -1 if it returned
  int show_code = 0;  // the flag afterwards
  std::string output;
};

Prompted prompt(const std::string& keys, int show_code) {
  RecordingConsole console(keys);
  Browser b(console);
  reset_search_key(b);
  b.show_code = show_code;
  Prompted p;
  // When the call ends the program, the assignment is never reached and `key` keeps its -1; the
  // browser and console live outside the lambda, so both can still be read.
  p.status = status_of([&] { p.key = prompt_choice(b); });
  p.show_code = b.show_code;
  p.output = console.output;
  return p;
}

TEST(Prompt, ChoiceAndCodeToggle) {
  struct Case {
    std::string keys;
    int show_code;
    int want_key;
    int want_status;
    int want_show_code;
    std::string want_output;
    const char* why;
  };
  const std::string code = ".aaaaaa";  // the top code and its carried byte
  // With "?b" and the flag at 1, the labelled code and main prompt come first; ? then writes the
  // bare code, clears the flag and brings the second prompt, which returns b. The input of two
  // zero bytes needs its explicit length: without it the string would be empty and would end the
  // program.
  const Case cases[] = {
      {"b", 0, 'b', -1, 0, "\n" + kMain, "a plain key is returned unechoed"},
      {"b", 1, 'b', -1, 1, "\n" + kLabel + code + "\n" + kMain, "option c: the code line comes first"},
      {"?b", 0, 'b', -1, 1, "\n" + kMain + "\n" + code + "\n" + kSecond, "? shows the code without label, switches on"},
      {"?b", 1, 'b', -1, 0, "\n" + kLabel + code + "\n" + kMain + "\n" + code + "\n" + kSecond,
       "? still writes the code once, switches off"},
      {"??", 0, '?', -1, 1, "\n" + kMain + "\n" + code + "\n" + kSecond, "the second ? is the choice"},
      {".", 0, -1, 0, 0, "\n" + kMain, ". at the first key ends"},
      {"?.", 0, -1, 0, 1, "\n" + kMain + "\n" + code + "\n" + kSecond, ". at the second key ends"},
      {"\x1b", 0, -1, 0, 0, "\n" + kMain, "Escape ends"},
      {"?\x1b", 0, -1, 0, 1, "\n" + kMain + "\n" + code + "\n" + kSecond, "Escape at the second key ends"},
      {"", 0, -1, 0, 0, "\n" + kMain, "the end of the key input ends as Escape does"},
      {std::string("\0\0b", 3), 0, 'b', -1, 0, "\n" + kMain, "polls that find no key wait and poll again"},
      {"\xd2", 0, 0xD2, -1, 0, "\n" + kMain, "an extended key's code comes back as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Prompted p = prompt(c.keys, c.show_code);
    EXPECT_EQ(p.key, c.want_key);
    EXPECT_EQ(p.status, c.want_status);
    EXPECT_EQ(p.show_code, c.want_show_code);
    EXPECT_EQ(p.output, c.want_output);
  }
}

TEST(Prompt, HelpScreenTextsAndKeyWait) {
  RecordingConsole console("x");
  Browser b(console);
  command_key(b, '\\');
  EXPECT_EQ(console.output,
            "<CLS><AT 1,1>"
            "\n        dotmenu, a text menu browser, version 1.1"
            "\n\nScrolling down to a selection "
            "\n  To select a letter type the letter of your choice.\n"
            "\nYou may look at the dot code for this section by "
            "\n   pressing ? this will display the codes for you until"
            "\n   ? is pressed again.\n\n"
            "\nPress escape key to return to top menu"
            "\nPress z key to go up one level\n\n"
            "\nType any key to continue\n");
  // The x is used up by the wait for a key.
  EXPECT_EQ(console.key_reads, 1);
}

TEST(Prompt, EscapeAfterHelpEndsAndOtherKeysDoNothing) {
  RecordingConsole console("\x1b");
  Browser b(console);
  EXPECT_EQ(status_of([&] { command_key(b, '\\'); }), 0);
  // 0x1C is Ctrl with backslash, which must not open help as backslash does. The queued k lets a
  // stray read show in the count.
  for (int key : {0x7A, 0x3F, 0x2E, 0x61, 0x1C}) {
    RecordingConsole quiet("k");
    Browser other(quiet);
    command_key(other, static_cast<unsigned char>(key));
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet.key_reads, 0);
  }
}

TEST(Prompt, HelpTextsFitTheFormattedPrint) {
  // The formatted print takes plain texts of at most 56 bytes without "%".
  // Every text starts a line, so each line written, with the line feed that
  // opens it, must fit; the credit line is a whole text of its own.
  constexpr std::size_t kPrintLimit = 56;
  RecordingConsole console("");
  Browser b(console);
  show_help(b);
  const std::string& out = console.output;
  EXPECT_EQ(out.find('%'), std::string::npos);
  // The loop below relies on `at` standing on a line feed.
  ASSERT_EQ(out.substr(0, 1), "\n");
  for (std::size_t at = 0; at < out.size();) {
    // The search starts past the current line feed; "\nab\n\nc" gives pieces of 3, 1 and 2 bytes,
    // the last bounded by the size.
    std::size_t next = std::min(out.find('\n', at + 1), out.size());
    EXPECT_LE(next - at, kPrintLimit) << testing::PrintToString(out.substr(at, next - at));
    at = next;
  }
  std::string credit = out.substr(0, out.find('\n', 1));
  EXPECT_EQ(credit.substr(0, 9), "\n        ") << "eight blanks";
  // Index 9 follows the line feed and eight blanks, so a ninth blank fails here.
  EXPECT_NE(credit[9], ' ');
  EXPECT_TRUE(credit.ends_with("version 1.1")) << credit;
}

}  // namespace
}  // namespace dotmenu
