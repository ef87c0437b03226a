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

Started start(const std::vector<std::string>& args, const std::string& keys = "") {
  RecordingConsole console(keys);
  Browser b(console);
  Started s;
  s.status = status_of([&] { startup(b, args); });
  s.output = console.output;
  s.show_code = b.show_code;
  return s;
}

const std::string kTopScreen = "\n<CLS><AT 1,1>\r\nTop of the tree";

TEST(Startup, NoFilename) {
  Started s = start({"dotmenu"});
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(s.output, "error: no filename ");
}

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
    EXPECT_EQ(s.output.find(kTopScreen), 0u);
    EXPECT_EQ(s.output.find("the code for this text is  .aaaaaa") != std::string::npos, c.code_shown);
  }
}

TEST(Startup, SelectorFileSuppliesSeventhCharacter) {
  struct Case {
    std::string name;
    std::string selector;  // empty: no polled.dat at all
    bool selector_is_dir;
    int status;
    std::string want;  // the start of the output
    const char* why;
  };
  const Case cases[] = {
      {"MENU001.TXT", "7", false, 0, kTopScreen, "MENU007.TXT is loaded"},
      {"MENU001.TXT", "7" + std::string(39, 'q'), false, 0, kTopScreen, "40 bytes: only the first counts"},
      {"MENU001.TXT", "", false, 2, "error: cannot open polled.dat", "no selector file"},
      {"MENU001.TXT", "", true, 2, "error: cannot read polled.dat", "a directory cannot be read"},
      {"MENU001.TXT", "9", false, 2, "error: cannot open MENU009.TXT", "the changed name is reported"},
      {"MENU0", "7", false, 2, "error: name too short MENU0", "a name of fewer than seven characters"},
      {"MENU001.TXT", std::string("\0", 1), false, 2, "error: cannot open MENU00", "a zero byte ends the name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("MENU007.TXT", worked_example());
    if (c.selector_is_dir) {
      std::filesystem::create_directory("polled.dat");
    } else if (!c.selector.empty()) {
      dir.write("polled.dat", c.selector);
    }
    Started s = start({"", c.name, "f"});
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.output.substr(0, c.want.size()), c.want);
    if (c.status == 2) {
      EXPECT_EQ(s.output, c.want);
    }
  }
}

TEST(Startup, EmptySelectorFileCannotBeRead) {
  TempDir dir;
  dir.write("polled.dat", "");
  Started s = start({"", "MENU001.TXT", "f"});
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(s.output, "error: cannot read polled.dat");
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
