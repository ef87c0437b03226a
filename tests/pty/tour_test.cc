// The tour keeps the rules it teaches: on a terminal of 80 by 25 every block
// but the long one keeps its first row (its title, or the first line of its
// text where its header line has none) in sight, with the codes on, after ?
// and with the notice of a missing code, alone or together; and the long
// block's last page keeps the line it asks the reader to remember.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kTour = std::string(DOTMENU_SOURCE_DIR) + "/examples/tour.txt";
constexpr char kLongBlock[] = "atopd";
constexpr char kNoSuchKey[] = "#";  // no block of the tour offers it

struct Block {
  std::string code;
  std::string keys;  // typed at the top, they lead here
};

void PrintTo(const Block& b, std::ostream* os) { *os << b.code << " (keys \"" << b.keys << "\")"; }

// Every block of the tour with the keys that lead to it: a child's code is
// "a", the stem of its parent's choice line, and its key.
std::vector<Block> tour_blocks() {
  std::string text = read_file(kTour);
  std::map<std::string, std::string> parent_of_stem;  // stem -> code
  std::vector<std::string> codes;
  std::regex header("\n\\.([^yz][^\r\n]{4})[^\n]*\n"), choice("\n\\.y([^\r\n]{3})");
  for (auto m = std::sregex_iterator(text.begin(), text.end(), header); m != std::sregex_iterator(); ++m) {
    std::string code = (*m)[1];
    auto c = std::sregex_iterator(text.begin() + m->position() + 1, text.end(), choice);
    if (c != std::sregex_iterator()) parent_of_stem.emplace((*c)[1], code);
    codes.push_back(code);
  }
  std::vector<Block> blocks;
  for (const std::string& code : codes) {
    std::string keys;
    for (std::string at = code; at != "aaaaa";) {
      auto parent = parent_of_stem.find(at.substr(1, 3));
      if (parent == parent_of_stem.end()) break;
      keys.insert(keys.begin(), at[4]);
      at = parent->second;
    }
    blocks.push_back({code, keys});
  }
  return blocks;
}

// Types `keys` and waits until the screen has been drawn anew and waits for
// a key: its last row is a prompt, the continue prompt or the notice's.
void type_and_settle(PtySession& s, const std::string& keys) {
  std::size_t before = s.transcript().size();
  if (!keys.empty()) s.type(keys);
  s.wait_until([&] {
    if (s.transcript().size() == before && (before == 0 || !keys.empty())) return false;
    std::string last = s.row(s.cursor().first);
    return last.find("is quit") != std::string::npos || last.find("type return to continue") != std::string::npos;
  });
  // The rest of a burst of keys and screens.
  for (std::size_t seen = 0; seen != s.transcript().size();) {
    seen = s.transcript().size();
    s.pump(50);
  }
}

// The topmost row of the screen that is not blank.
std::string first_row(const PtySession& s) {
  for (const std::string& row : s.screen()) {
    if (row.find_first_not_of(' ') != std::string::npos) return row;
  }
  return "";
}

bool shows(const PtySession& s, const std::string& text) {
  for (const std::string& row : s.screen()) {
    if (row == text) return true;
  }
  return false;
}

// The tour started on a terminal of 80 by 25, with option c or without.
Launch tour_launch(bool codes_on) {
  std::vector<std::string> words = {kTour};
  if (codes_on) words.push_back("c");
  return launch_in(DOTMENU_SOURCE_DIR, words);
}

class TourBlock : public PtyTest, public testing::WithParamInterface<Block> {};

TEST_P(TourBlock, KeepsItsFirstRowInSight) {
  const Block& b = GetParam();
  std::string first;
  {
    PtySession& s = start(tour_launch(false));
    type_and_settle(s, "");
    type_and_settle(s, b.keys);
    first = first_row(s);
    ASSERT_NE(first, "") << s.screen_dump();
    type_and_settle(s, "?");
    EXPECT_TRUE(shows(s, first)) << "after ?\n" << s.screen_dump();
    type_and_settle(s, kNoSuchKey);
    EXPECT_TRUE(shows(s, first)) << "the notice after ?\n" << s.screen_dump();
  }
  for (bool codes_on : {false, true}) {
    SCOPED_TRACE(codes_on ? "with option c" : "without");
    PtySession& s = start(tour_launch(codes_on));
    type_and_settle(s, "");
    type_and_settle(s, b.keys);
    EXPECT_TRUE(shows(s, first)) << s.screen_dump();
    type_and_settle(s, kNoSuchKey);
    EXPECT_TRUE(shows(s, first)) << "the notice\n" << s.screen_dump();
  }
}

std::vector<Block> all_but_the_long_block() {
  std::vector<Block> blocks;
  for (const Block& b : tour_blocks()) {
    if (b.code != kLongBlock) blocks.push_back(b);
  }
  return blocks;
}

INSTANTIATE_TEST_SUITE_P(Tour, TourBlock, testing::ValuesIn(all_but_the_long_block()),
                         [](const testing::TestParamInfo<Block>& info) { return info.param.code; });

class Tour : public PtyTest {};

TEST_F(Tour, EveryBlockIsWalked) {
  std::vector<Block> blocks = tour_blocks();
  EXPECT_EQ(blocks.size(), 17u);
  for (const Block& b : blocks) EXPECT_TRUE(b.code == "aaaaa" || !b.keys.empty()) << b.code << " is reached by no key";
}

// The tour tells authors that no text line may begin with a dot: its own
// lines that begin with one are its blocks' header, choice and up lines, in
// that order, the choice line holding a stem and the up line a code.
TEST_F(Tour, OnlyItsMarkerLinesBeginWithADot) {
  std::string text = read_file(kTour);
  const std::regex marker[] = {std::regex("\\.[^yz\r].{4}( .*)?\r"), std::regex("\\.y.{3}\r"),
                               std::regex("\\.z(zz|.{5})\r")};
  int expected = 0;  // the header line, then the choice line, then the up line
  int line_number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    ++line_number;
    at = end + 1;
    if (line.empty() || line[0] != '.') continue;
    ASSERT_TRUE(std::regex_match(line, marker[expected])) << "line " << line_number << ": " << line;
    expected = (expected + 1) % 3;
  }
  EXPECT_EQ(expected, 0) << "the last block is not whole";
}

TEST_F(Tour, LongBlocksLastPageKeepsTheLineToRemember) {
  const std::string remember = ">> This line comes again near the top of the third page. Remember it.";
  for (bool codes_on : {false, true}) {
    SCOPED_TRACE(codes_on ? "with option c" : "without");
    PtySession& s = start(tour_launch(codes_on));
    type_and_settle(s, "");
    type_and_settle(s, "d");
    type_and_settle(s, "\r");
    EXPECT_TRUE(shows(s, remember)) << "the second page\n" << s.screen_dump();
    type_and_settle(s, "\r");
    EXPECT_TRUE(shows(s, remember)) << "the last page\n" << s.screen_dump();
    EXPECT_TRUE(shows(s, std::string(kMainPrompt))) << s.screen_dump();
  }
}

// The numbers of lines the tour's rules say fit on one screen, with the
// prompt, the code line and the notice: a child block of that many keeps
// its title in sight, and one of one line more does not (or, with the
// prompt alone, takes a second page).
TEST_F(Tour, LinesThatFitAreWhatTheTourSays) {
  std::string tour = read_file(kTour);
  for (char& c : tour) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::smatch told;
  ASSERT_TRUE(std::regex_search(tour, told,
                                std::regex("A screen holds ([0-9]+) text lines above the prompt, ([0-9]+) with the "
                                           "code line +and ([0-9]+) with the notice of a missing code")))
      << "the tour no longer says how many lines fit in these words";
  struct Case {
    int lines;
    bool codes_on;
    std::string keys;  // typed in the block
    const char* why;
  };
  const Case cases[] = {
      {std::stoi(told[1]), false, "", "with the prompt"},
      {std::stoi(told[2]), true, "", "with the code line"},
      {std::stoi(told[3]), false, kNoSuchKey, "with the notice"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (int more : {0, 1}) {
      SCOPED_TRACE(std::string(c.why) + (more ? ", one line more" : ""));
      std::string doc = "\n.aaaaa Top\n  a  Child\n.ytop\n.zzz\n.atopa Child of many lines\n";
      for (int i = 1; i <= c.lines + more; ++i) doc += "line " + std::to_string(i) + "\n";
      dir.write("fit.txt", crlf(doc + ".ychl\n.zaaaaa\n"));
      std::vector<std::string> words = {"fit.txt"};
      if (c.codes_on) words.push_back("c");
      PtySession& s = start(launch_in(dir.path(), words));
      type_and_settle(s, "");
      type_and_settle(s, "a");
      if (!c.keys.empty()) type_and_settle(s, c.keys);
      if (c.codes_on || !c.keys.empty()) {
        EXPECT_EQ(shows(s, "  Child of many lines"), more == 0) << s.screen_dump();
      } else {
        // One line more is a second page.
        EXPECT_TRUE(shows(s, "  Child of many lines")) << s.screen_dump();
        EXPECT_EQ(shows(s, std::string(kMainPrompt)), more == 0) << s.screen_dump();
      }
    }
  }
}

}  // namespace
}  // namespace dotmenu
