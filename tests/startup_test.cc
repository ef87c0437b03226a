/*
 * Runs startup on a fresh browser with a scripted console and checks what the option word and the
 * selector file do to the exit status and the screen. Each test writes its files into a TempDir
 * and then names them without a path, so the TempDir must be set up before start is called. start
 * hands back the results as a Started, and the tests look for kTopScreen at the very beginning of
 * the output.
 */
#include "browser/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/documents.h"
#include "support/recording_console.h"
#include "support/run_browser.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

struct Started {
  int status = -1;
  std::string output;
  int show_code = 0;
};

// The first word of args fills the program name's place and the second names the document. With no
// keys given, the run ends at its first key wait.
Started start(const std::vector<std::string>& args, const std::string& keys = "") {
  RecordingConsole console(keys);
  Browser b(console);
  Started s;
  // status_of turns the program's end into a number, so the console and the browser can still be
  // read afterwards.
  s.status = status_of([&] { startup(b, args); });
  s.output = console.output;
  s.show_code = b.show_code;
  return s;
}

const std::string kTopScreen = "\n<CLS><AT 1,1>\r\nTop of the tree";

TEST(Startup, OptionWords) {
  TempDir dir;
  dir.write("MENU001.TXT", worked_example());
  struct Case {
    std::vector<std::string> args;
    bool code_shown;
    const char* why;
  };
  const Case cases[] = {
      {{"", "MENU001.TXT"}, false, "no option"},
      {{"", "MENU001.TXT", "c"}, true, "c"},
      {{"", "MENU001.TXT", "code-please"}, true, "only the first character counts"},
      {{"", "MENU001.TXT", "C"}, false, "upper case selects nothing"},
      {{"", "MENU001.TXT", "x"}, false, "another letter does nothing, silently"},
      {{"", "MENU001.TXT", ""}, false, "an empty option word"},
      {{"", "MENU001.TXT", "-c", "c"}, false, "a third argument changes nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Started s = start(c.args);
    EXPECT_EQ(s.status, 0);
    // Comparing with 0 asks for the screen at the very start; finding it later in the output fails
    // too.
    EXPECT_EQ(s.output.find(kTopScreen), 0u);
    // Tested both ways: the code line must appear with "c" and must be absent in the other cases.
    EXPECT_EQ(s.output.find("the code for this text is  .aaaaaa") != std::string::npos, c.code_shown);
  }
}

// The name that option "f" makes is the one loaded; the errors it can end
// in are in the bad-input tests.
TEST(Startup, SelectorFileSuppliesSeventhCharacter) {
  struct Case {
    std::string selector;  // the bytes of polled.dat
    const char* why;
  };
  // The selector replaces the character at index 6, so MENU001.TXT with "7" becomes MENU007.TXT.
  // The zero byte is made by count, because a string built from the literal "\0" would be empty.
  const Case cases[] = {
      {"7", "MENU007.TXT is loaded"},
      {"7" + std::string(39, 'q'), "40 bytes: only the first counts"},
      {std::string(1, '\0') + "7", "a zero byte ends the name: MENU00 is loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new directory for each case. MENU001.TXT is not written, so loading the unchanged name
    // could not give the top screen.
    TempDir dir;
    dir.write("MENU007.TXT", worked_example());
    dir.write("MENU00", worked_example());
    dir.write("polled.dat", c.selector);
    Started s = start({"", "MENU001.TXT", "f"});
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.output.find(kTopScreen), 0u);
  }
}

TEST(Startup, SelectorIgnoredWithoutOptionF) {
  TempDir dir;
  dir.write("MENU001.TXT", worked_example());
  std::filesystem::create_directory("polled.dat");  // would fail if it were opened
  EXPECT_EQ(start({"", "MENU001.TXT"}).status, 0);
  EXPECT_EQ(start({"", "MENU001.TXT", "c"}).status, 0);
}

}  // namespace
}  // namespace dotmenu
