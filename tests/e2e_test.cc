// The built dotmenu from outside: keys piped in, exact bytes and status out.
#include <gtest/gtest.h>

#include <string>

#include "release/version.h"
#include "support/binary_run.h"
#include "support/documents.h"
#include "support/run_browser.h"
#include "support/screen_check.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kClear = "\x1b[0m\x1b[2J\x1b[2;2H";
const std::string kPrompt = "\r\nplease type letter of choice, z is up \\ is help  esc is quit ?";

TEST(EndToEnd, WalkDownAndUpTheWorkedExample) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  ProcessResult r = run_dotmenu({"menu.txt"}, "bzz", dir.path());
  const std::string top = "\r\n" + kClear +
                          "\r\r\nTop of the tree\r\r\na  the first child\r\r\nb  the second child\r" + kPrompt;
  EXPECT_EQ(r.out, top + "b\r\n" + kClear + "\r\r\nThe second child\r" + kPrompt + "z" + top + "z");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The errors of the browse loop end the program after the screens before
// them; those of start-up are in the bad-input tests.
TEST(EndToEnd, FatalErrorsWhileBrowsing) {
  struct Case {
    std::string doc;
    std::string keys;
    std::string want;  // the end of the output
    const char* why;
  };
  const Case cases[] = {
      {crlf("\n.aaaaa\ntext\n.ytop\n"), "z", "zerror: cant find code \r\n.zzz", "no up line for z"},
      {crlf("\n.aaaaa\ntext\n"), "a", "aerror: cant find .y code ", "no choice line for a letter"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dir.write("doc.txt", c.doc);
    ProcessResult r = run_dotmenu({"doc.txt"}, c.keys, dir.path());
    EXPECT_EQ(r.status, 2);
    ASSERT_GE(r.out.size(), c.want.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.want.size()), c.want);
  }
}

TEST(EndToEnd, OptionWords) {
  TempDir dir;
  dir.write("MENU007.TXT", worked_example());
  dir.write("polled.dat", "7xyz");
  ProcessResult f = run_dotmenu({"MENU001.TXT", "f"}, "", dir.path());
  EXPECT_EQ(f.status, 0);
  EXPECT_NE(f.out.find("Top of the tree"), std::string::npos);
  ProcessResult c = run_dotmenu({"MENU007.TXT", "c"}, "", dir.path());
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.out.find("\r\nthe code for this text is  .aaaaaa" + kPrompt), std::string::npos);
}

TEST(EndToEnd, InformationWords) {
  ProcessResult v = run_dotmenu({"--version"}, "");
  EXPECT_EQ(v.out, "dotmenu version " DOTMENU_RELEASE_VERSION "\n");
  EXPECT_EQ(v.status, 0);
  for (const char* word : {"--help", "-h"}) {
    ProcessResult h = run_dotmenu({word}, "");
    EXPECT_EQ(h.out.rfind("usage: dotmenu DOCUMENT [OPTION]\n", 0), 0u);
    EXPECT_EQ(h.status, 0);
  }
  // Only argument 1 counts, and only as the whole word.
  TempDir dir;
  EXPECT_EQ(run_dotmenu({"--versions"}, "", dir.path()).out, "error: cannot open --versions");
}

TEST(EndToEnd, ControlBytesInADocumentNeverReachTheTerminalRaw) {
  std::string hostile = "\r\n.aaaaa \x1b]0;owned\x07 title\r\n"
                        "\x1b[2J\x1b[6n \x9b" "31m \x1bP+q\x1b\\ \x01\x02\x7f\x1a"
                        "\r\n.ytop\r\n.zzz\r\n";
  hostile[hostile.find('\x1a')] = '\x05';  // keep the rest of the block reachable
  std::string with_nul = hostile;
  with_nul.insert(with_nul.find("\r\n.ytop"), std::string("\0\x9b\xc2\x9b", 4));
  TempDir dir;
  for (const std::string& doc : {hostile, with_nul}) {
    dir.write("evil.txt", doc);
    ProcessResult r = run_dotmenu({"evil.txt", "c"}, "?\x1b[A", dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("←]0;owned"), std::string::npos);
    EXPECT_EQ(find_raw_control(r.out), kScreenSafe);
  }
}

TEST(EndToEnd, ExtendedKeysAndTypedCharactersAsChoices) {
  // PgDn chooses the child whose last code byte is 0xCB; "é" typed as UTF-8
  // is code page 437 byte 0x82.
  std::string doc = crlf("\n.aaaaa\ntop\n.ytop\n.zzz\n.atop\xcb\npage down\n.ynon\n.zaaaaa\n"
                         ".atop\x82\ne acute\n.ynon\n.zaaaaa\n");
  TempDir dir;
  dir.write("keys.txt", doc);
  ProcessResult pgdn = run_dotmenu({"keys.txt"}, "\x1b[6~", dir.path());
  EXPECT_NE(pgdn.out.find("page down"), std::string::npos);
  EXPECT_NE(pgdn.out.find("?╦\r\n"), std::string::npos);  // the choice echoed as its glyph
  ProcessResult acute = run_dotmenu({"keys.txt"}, "\xc3\xa9", dir.path());
  EXPECT_NE(acute.out.find("e acute"), std::string::npos);
}

TEST(EndToEnd, EscapeAsTheLastKeyEnds) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  ProcessResult r = run_dotmenu({"menu.txt"}, "b\x1b", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - kPrompt.size()), kPrompt);
}

}  // namespace
}  // namespace dotmenu
