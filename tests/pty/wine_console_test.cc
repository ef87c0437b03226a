// dotmenu.exe on the Win32 console, as wine gives one on a pseudo-terminal:
// wine's console turns what the terminal sends into key events and draws the
// console's screen on the terminal. The keys must come out as the PC codes,
// and the screens must stand on the rows they stand on a POSIX terminal.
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

// A key as an xterm sends it, and the PC code it stands for.
struct ConsoleKeyCase {
  const char* bytes;
  unsigned char code;
  const char* name;
};
const ConsoleKeyCase kKeys[] = {
    {"\x1b[A", 0x1E, "Up"},         {"\x1b[B", 0x1F, "Down"},        {"\x1b[C", 0x1C, "Right"},
    {"\x1b[D", 0x1D, "Left"},       {"\x1b[H", 0xC8, "Home"},        {"\x1b[F", 0xC9, "End"},
    {"\x1b[5~", 0xCA, "PgUp"},      {"\x1b[6~", 0xCB, "PgDn"},       {"\x1b[2~", 0xCE, "Ins"},
    {"\x1b[3~", 0xCF, "Del"},       {"\x1b[1;5H", 0xCC, "Ctrl+Home"}, {"\x1b[1;5F", 0xCD, "Ctrl+End"},
    {"\x1b[1;5C", 0xD0, "Ctrl+Right"}, {"\x1b[1;5D", 0xD1, "Ctrl+Left"}, {"\x1bOP", 0xD2, "F1"},
    {"\x1bOQ", 0xD3, "F2"},         {"\x1bOR", 0xD4, "F3"},          {"\x1bOS", 0xD5, "F4"},
    {"\x1b[15~", 0xD6, "F5"},       {"\x1b[17~", 0xD7, "F6"},        {"\x1b[18~", 0xD8, "F7"},
    {"\x1b[19~", 0xD9, "F8"},       {"\x1b[20~", 0xDA, "F9"},        {"\x1b[21~", 0xDB, "F10"},
    {"\xc3\xa9", 0x82, "e-acute"},  {"k", 'k', "letter k"},
};

// A top block and, for every key above, a child whose code ends in its code;
// each child leads back to the top with "z".
std::string key_document() {
  std::string text = "\n.aaaaa\ntop\n.ytop\n.zzz\n";
  for (const ConsoleKeyCase& k : kKeys) {
    text += ".atop" + std::string(1, static_cast<char>(k.code)) + "\nkey " + k.name + "\n.ytop\n.zaaaaa\n";
  }
  return crlf(text);
}

// Wine's console process, which owns the terminal's modes while the program
// runs, puts them back as it ends, a moment after the program has ended.
void expect_terminal_put_back(PtySession& s) {
  auto same = [&] { return modes_text(s.modes()) == modes_text(s.modes_before()); };
  s.wait_until(same, 3000);
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

class WineConsole : public PtyTest {};

TEST_F(WineConsole, KeysGiveThePcCodes) {
  TempDir dir;
  dir.write("keys.txt", key_document());
  PtySession& s = start(launch_in(dir.path(), {"keys.txt"}), 3);
  for (const ConsoleKeyCase& k : kKeys) {
    SCOPED_TRACE(k.name);
    s.type(k.bytes);
    ASSERT_TRUE(s.wait_row(2, std::string("key ") + k.name)) << s.screen_dump();
    s.type("z");
    ASSERT_TRUE(s.wait_row(2, "top")) << s.screen_dump();
  }
  s.type("\x1b");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(s.transcript().find("COULDN'T"), std::string::npos) << "every key found its block";
  expect_terminal_put_back(s);
}

TEST_F(WineConsole, HelpScreenStandsOnItsRows) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
  expect_screen(s, {{2, "Top of the tree"}, {3, "a  the first child"}, {4, "b  the second child"},
                    {5, std::string(kMainPrompt)}});
  s.type("\\");
  ASSERT_TRUE(s.wait_row(16, "Type any key to continue")) << s.screen_dump();
  expect_screen(s, help_screen_rows());
  EXPECT_EQ(s.cursor(), std::make_pair(17, 0));
  s.type("x");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  expect_terminal_put_back(s);
}

TEST_F(WineConsole, FirstPageOfALongBlockStandsOnItsRows) {
  TempDir dir;
  dir.write("menu.txt", long_document());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 24, " type return to continue");
  expect_screen(s, long_document_first_page());
  s.type("\x1b");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

TEST_F(WineConsole, EchoedReturnAtTheEndLeavesTheShellALineOfItsOwn) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
  // "q" selects nothing: the notice waits, and its Return ends the program at the top.
  s.type("q");
  ASSERT_TRUE(s.wait_until([&] { return s.transcript().find("continue") != std::string::npos; })) << s.screen_dump();
  s.type("\r");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  expect_terminal_put_back(s);
  auto [row, column] = s.cursor();
  EXPECT_EQ(column, 0) << s.screen_dump();
  ASSERT_GT(row, 0) << s.screen_dump();
  EXPECT_EQ(s.row(row - 1), "type return to continue") << s.screen_dump();
}

TEST_F(WineConsole, CtrlCEndsTheProgram) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  PtySession& s = start(launch_in(dir.path(), {"menu.txt"}), 5);
  // Ctrl+C is the console's control event, not a key: the program ends as
  // Windows ends it (wine gives status 0, Windows STATUS_CONTROL_C_EXIT),
  // with no choice taken.
  s.type("\x03");
  JobEvent end = s.wait_event();
  EXPECT_EQ(end.kind, JobEvent::Kind::kExited) << describe(end);
  EXPECT_EQ(s.transcript().find("COULDN'T"), std::string::npos) << "Ctrl+C was taken as a key";
  expect_terminal_put_back(s);
}

}  // namespace
}  // namespace dotmenu
