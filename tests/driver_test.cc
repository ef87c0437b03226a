#include "browser/driver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/documents.h"
#include "support/run_browser.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// A driven console that records what the browser writes as the recording
// console does, so that the two can be compared byte for byte.
class DrivenRecorder : public DrivenConsole {
 public:
  void put_char(unsigned char c) override { output += static_cast<char>(c); }
  void clear_screen() override { output += RecordingConsole::kClear; }
  void set_cursor(int row, int column) override {
    output += "<AT " + std::to_string(row) + "," + std::to_string(column) + ">";
  }
  int poll_key() override { return driven_key(); }
  int read_key_echo() override {
    int key = driven_key();
    put_char(static_cast<unsigned char>(key));
    return key == kEndOfFileKey ? kKeyEnd : key;
  }
  void set_utf8_text(bool) override {}

  std::string output;
};

// A browser from bytes over a driven recorder, with its driver.
struct Driven {
  explicit Driven(std::string_view doc, int show_code = 0) : b(console), driver(b, console) {
    start_from_bytes(b, doc, show_code);
  }
  DrivenRecorder console;
  Browser b;
  Driver driver;
};

// A block of 60 lines, which the display shows in three pages.
std::string three_pages() {
  std::string doc = "\n.aaaaa Long\n";
  for (int i = 0; i < 60; ++i) doc += "line " + std::to_string(i) + "\n";
  return doc + ".ytop\n.zzz\n.atopa Child\nthe child\n.yone\n.zaaaaa\n";
}

const std::string kNoChoiceLine = "\n.aaaaa Top\ntext\n.zzz\n";
const std::string kMissingUpCode = "\n.aaaaa Top\na  on\n.ytop\n.zzz\n.atopa On\nlost\n.yone\n.zgone\n";

// How a differential run cuts the browser's work into runs of the driver.
enum class Cut {
  kPasses,  // one run per pass
  kStages,  // one run per stage
  kPages,   // one run per stage, each page of the display on its own
};

struct Outcome {
  std::string output;
  int status = -1;
  bool stopped_at_recovery = false;
};

// The next stage a run by stages stops at.
Stage stage_after(Stage stage) {
  switch (stage) {
    case Stage::kPass:
      return Stage::kPage;
    case Stage::kPage:
      return Stage::kPrompt;
    default:
      return Stage::kPass;
  }
}

// Drives the browser over `doc` with `keys` as `cut` says, until the program
// ends or a wait finds the keys spent, which is where the browse loop ends
// at the end of its keys (status 0).
Outcome drive(const std::string& doc, const std::string& keys, Cut cut) {
  Driven d(doc);
  std::vector<int> left(keys.begin(), keys.end());
  for (int& k : left) k = static_cast<unsigned char>(k);
  std::size_t next = 0;
  Start at = d.driver.start();
  for (;;) {
    Stage until = cut == Cut::kPasses ? Stage::kPass : stage_after(at.stage());
    // By pages, a page's run has no key: it stops at the continue prompt.
    bool by_page = cut == Cut::kPages && at.stage() == Stage::kPage;
    std::span<const int> given = by_page ? std::span<const int>() : std::span<const int>(left).subspan(next);
    RunEnd end = d.driver.run(at, Keys{given}, until);
    next += static_cast<std::size_t>(end.keys_taken);
    if (end.ending == Ending::kExited) return {d.console.output, end.status};
    if (end.ending == Ending::kKeyWait) {
      if (!by_page || next == left.size()) {
        return {d.console.output, 0, end.wait == KeyWait::kRecovery};
      }
      // Escape ends the program at a continue prompt; every other key goes on.
      if (left[next++] == kKeyEscape) return {d.console.output, 0};
    }
    at = end.at;
  }
}

// Key strings of the keys that matter at every wait, drawn at random but
// the same each run.
std::vector<std::string> random_keys(int count) {
  const std::string alphabet = "abzxq?\\.\r \x1b";
  std::mt19937 random(17);
  std::vector<std::string> all;
  for (int i = 0; i < count; ++i) {
    std::string keys;
    int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) keys += alphabet[random() % alphabet.size()];
    all.push_back(keys);
  }
  return all;
}

TEST(Driver, EveryCutOfTheRunsWritesWhatTheBrowseLoopWrites) {
  const std::string docs[] = {worked_example(), three_pages(), kNoChoiceLine, kMissingUpCode, "", "\n.aaaaa"};
  std::vector<std::string> key_strings = {"",  "a",    "bz",  "bzz",   "ax\r", "x\r",
                                          "?", "?\\q", "\\q", "b\\qa", "  ",   "\x1b"};
  for (const std::string& keys : random_keys(300)) key_strings.push_back(keys);
  for (const std::string& doc : docs) {
    for (const std::string& given : key_strings) {
      for (Cut cut : {Cut::kPasses, Cut::kStages, Cut::kPages}) {
        std::string keys = given;
        // At the end of its keys the browse loop goes on past the recovery's
        // wait, whose key it does not look at: give such a wait a key.
        Outcome driven = drive(doc, keys, cut);
        for (int more = 0; driven.stopped_at_recovery && more < 8; ++more) {
          keys += '\r';
          driven = drive(doc, keys, cut);
        }
        BrowserRun loop = run_browser(doc, keys);
        SCOPED_TRACE("keys \"" + keys + "\", cut " + std::to_string(static_cast<int>(cut)) + ", doc of " +
                     std::to_string(doc.size()) + " bytes");
        ASSERT_EQ(driven.output, loop.output);
        ASSERT_EQ(driven.status, loop.status);
      }
    }
  }
}

TEST(Driver, StopsAtTheWaitItsKeysLeaveOpen) {
  struct Case {
    std::string doc;
    std::vector<int> keys;
    Ending ending;
    KeyWait wait;
    Stage at;
    std::string code;
    int show_code;
    const char* why;
  };
  const std::string worked = worked_example();
  const std::string three = three_pages();
  const Case cases[] = {
      {worked, {}, Ending::kKeyWait, KeyWait::kPrompt, Stage::kPrompt, "aaaaa", 0, "the prompt of the top block"},
      {worked, {'?'}, Ending::kKeyWait, KeyWait::kSecondPrompt, Stage::kPrompt, "aaaaa", 1, "? turns the code on"},
      {worked, {'\\'}, Ending::kKeyWait, KeyWait::kHelp, Stage::kHelp, "aaaaa", 0, "the help screen"},
      {worked, {'?', '\\'}, Ending::kKeyWait, KeyWait::kHelp, Stage::kHelp, "aaaaa", 1, "help after ?"},
      {worked, {'?', '?'}, Ending::kReturned, KeyWait::kPrompt, Stage::kPass, "atop?", 1, "a second ? steps down"},
      {worked, {'b'}, Ending::kReturned, KeyWait::kPrompt, Stage::kPass, "atopb", 0, "the next pass"},
      {worked, {'.'}, Ending::kExited, KeyWait::kPrompt, Stage::kPass, "aaaaa", 0, ". ends the program"},
      {worked, {kKeyEscape}, Ending::kExited, KeyWait::kPrompt, Stage::kPass, "aaaaa", 0, "Escape ends it"},
      {three, {}, Ending::kKeyWait, KeyWait::kContinue, Stage::kPage, "aaaaa", 0, "a full page"},
      {three, {' ', ' '}, Ending::kKeyWait, KeyWait::kPrompt, Stage::kPrompt, "aaaaa", 0, "after three pages"},
      {kNoChoiceLine, {'a'}, Ending::kExited, KeyWait::kPrompt, Stage::kPass, "aaaaa", 0, "no choice line"},
      {"", {}, Ending::kKeyWait, KeyWait::kRecovery, Stage::kRecovery, "aaaaa", 0, "no top block"},
      {"", {'\r'}, Ending::kExited, KeyWait::kRecovery, Stage::kPass, "aaaaa", 0, "no top block, then the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Driven d(c.doc);
    RunEnd end = d.driver.run(d.driver.start(), Keys{c.keys});
    EXPECT_EQ(end.ending, c.ending);
    if (end.ending == Ending::kKeyWait) {
      EXPECT_EQ(end.wait, c.wait);
      EXPECT_EQ(end.keys_taken, static_cast<int>(c.keys.size()));
    }
    if (end.ending != Ending::kExited) {
      EXPECT_EQ(end.at.stage(), c.at);
      EXPECT_EQ(end.at.code(), c.code);
      EXPECT_EQ(end.at.show_code(), c.show_code);
    }
  }
}

TEST(Driver, EndsWithTheStatusOfTheProgramsEnd) {
  struct Case {
    std::string doc;
    std::vector<int> keys;
    int status;
    std::string tail;
    const char* why;
  };
  const Case cases[] = {
      {worked_example(), {'z'}, 0, "z", ".zzz ends the program"},
      {kNoChoiceLine, {'a'}, 2, "error: cant find .y code ", "a key without a choice line"},
      {"", {'\r'}, 2, "error: cant find code \n.aaaaa", "no top block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Driven d(c.doc);
    RunEnd end = d.driver.run(d.driver.start(), Keys{c.keys});
    EXPECT_EQ(end.ending, Ending::kExited);
    EXPECT_EQ(end.status, c.status);
    EXPECT_TRUE(d.console.output.ends_with(c.tail)) << d.console.output;
  }
}

TEST(Driver, AStartShowsItsStageAgain) {
  // The help screen's start shows it again and takes the up step its key leads to.
  Driven d(worked_example());
  RunEnd child = d.driver.run(d.driver.start(), Keys{std::vector<int>{'b'}});
  ASSERT_EQ(child.ending, Ending::kReturned);
  const std::vector<int> help = {'\\'};
  RunEnd at_help = d.driver.run(child.at, Keys{help});
  ASSERT_EQ(at_help.wait, KeyWait::kHelp);
  std::size_t help_from = d.console.output.size();
  const std::vector<int> any = {'q'};
  RunEnd up = d.driver.run(at_help.at, Keys{any});
  EXPECT_EQ(up.ending, Ending::kReturned);
  EXPECT_EQ(up.at.code(), "aaaaa");
  std::string again = d.console.output.substr(help_from);
  EXPECT_TRUE(again.starts_with(std::string(RecordingConsole::kClear) + "<AT 1,1>")) << again;
  EXPECT_TRUE(again.ends_with("Type any key to continue\n")) << again;

  // A page's start shows that page: the one a continue prompt leads to.
  Driven pages(three_pages());
  RunEnd first = pages.driver.run(pages.driver.start(), Keys{});
  ASSERT_EQ(first.wait, KeyWait::kContinue);
  std::size_t second_from = pages.console.output.size();
  RunEnd second = pages.driver.run(first.at, Keys{});
  ASSERT_EQ(second.wait, KeyWait::kContinue);
  std::string page = pages.console.output.substr(second_from);
  EXPECT_TRUE(page.starts_with(std::string(RecordingConsole::kClear) + "<AT 1,1>\nline 22")) << page;

  // A block's start shows its first page as the pass that finds it does.
  Driven block(three_pages());
  RunEnd from_block = block.driver.run(block.driver.block_at(block.driver.find(block.driver.top()).value()), Keys{});
  ASSERT_EQ(from_block.wait, KeyWait::kContinue);
  EXPECT_EQ("\n" + block.console.output, pages.console.output.substr(0, second_from));
}

TEST(Driver, PageStartsAreWherePagesBegin) {
  // Answered at once, the continue prompts leave where each page began;
  // stopped at, each leads to the same place.
  Driven answered(three_pages());
  RunEnd shown = answered.driver.run(answered.driver.start(), Keys{{}, ' '}, Stage::kPrompt);
  ASSERT_EQ(shown.ending, Ending::kReturned);
  std::vector<std::size_t> stopped_at = {
      answered.driver.block_at(answered.driver.find(answered.driver.top()).value()).position()};
  Driven stopped(three_pages());
  for (RunEnd end = stopped.driver.run(stopped.driver.start(), Keys{}, Stage::kPrompt); end.ending == Ending::kKeyWait;
       end = stopped.driver.run(end.at, Keys{}, Stage::kPrompt)) {
    stopped_at.push_back(end.at.position());
  }
  EXPECT_EQ(answered.driver.page_starts(), stopped_at);
  EXPECT_EQ(stopped_at.size(), 3u);
  EXPECT_EQ(answered.console.output, stopped.console.output);
}

TEST(Driver, FindsAgreesWithFind) {
  // The remembered, filtered answer is the search's own, for every code
  // that stands after a line feed and "." and every byte that could end it.
  const std::string docs[] = {worked_example(), three_pages(), kMissingUpCode,
                              "\n.aaaaa",       "\n.aaaa\x1a", "\n.atop\n.atopa\n"};
  int found = 0;
  for (const std::string& doc : docs) {
    Driven d(doc);
    for (std::size_t p = doc.find("\n."); p != std::string::npos; p = doc.find("\n.", p + 1)) {
      std::string code = doc.substr(p + 2, 5);
      code.resize(5, 'a');
      for (int last = 0; last < 256; ++last) {
        code[4] = static_cast<char>(last);
        Start pass = d.driver.top().with_code(code);
        SCOPED_TRACE(code);
        bool finds = d.driver.finds(pass);
        ASSERT_EQ(finds, d.driver.find(pass).has_value());
        found += finds ? 1 : 0;
      }
    }
  }
  EXPECT_GT(found, 10);
}

TEST(Driver, StartsFromTheCommandLineAsDotmenuDoes) {
  TempDir dir;
  dir.write("menu.txt", worked_example());
  struct Case {
    std::vector<std::string> args;
    Ending ending;
    int status;
    int show_code;
    std::string output;
    const char* why;
  };
  const Case cases[] = {
      {{"prog"}, Ending::kExited, 2, 0, "error: no filename ", "no document named"},
      {{"prog", "missing.txt"}, Ending::kExited, 2, 0, "error: cannot open missing.txt", "no such file"},
      {{"prog", "menu.txt", "f"}, Ending::kExited, 2, 0, "error: cannot open polled.dat", "option f, no selector"},
      {{"prog", "menu.txt"}, Ending::kReturned, 0, 0, "", "loaded"},
      {{"prog", "menu.txt", "code"}, Ending::kReturned, 0, 1, "", "option c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DrivenRecorder console;
    Browser b(console);
    RunEnd end = start_from_command_line(b, c.args);
    EXPECT_EQ(end.ending, c.ending);
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(console.output, c.output);
    if (end.ending != Ending::kReturned) continue;
    EXPECT_EQ(end.at.stage(), Stage::kPass);
    EXPECT_EQ(end.at.code(), "aaaaa");
    EXPECT_EQ(end.at.show_code(), c.show_code);
    // The loaded browser runs on as dotmenu would.
    Driver driver(b, console);
    RunEnd first = driver.run(end.at, Keys{});
    EXPECT_EQ(first.wait, KeyWait::kPrompt);
  }
}

}  // namespace
}  // namespace dotmenu
