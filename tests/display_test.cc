#include "browser/display.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/startup.h"
#include "support/recording_console.h"
#include "support/run_browser.h"

namespace dotmenu {
namespace {

// A top block with the title "T" and text lines "L1" to "LN", then `tail`
// (empty lines, say) and the choice and up lines.
std::string block_of(int lines, const std::string& tail = "", const char* eol = "\r\n") {
  std::string doc = std::string(eol) + ".aaaaaT" + eol;
  for (int i = 1; i <= lines; ++i) doc += "L" + std::to_string(i) + eol;
  return doc + tail + ".ytop" + eol + ".zzz" + eol;
}

struct Shown {
  std::vector<std::pair<int, int>> pages;  // first and last text line of each page
  std::string output;
  std::size_t text_pos;
  int status;
};

// Shows the top block of `doc` with `keys` for the continue prompts.
Shown show(const std::string& doc, const std::string& keys = std::string(10, 'x')) {
  RecordingConsole console(keys);
  Browser b(console);
  b.document = make_document(doc);
  reset_search_key(b);
  find_block(b);
  b.text_pos += 7;
  Shown s;
  s.status = status_of([&] { show_block(b); });
  s.output = console.output;
  s.text_pos = b.text_pos;
  const std::string page_mark = "<CLS><AT 1,1>";
  std::size_t at = 0;
  while ((at = s.output.find(page_mark, at)) != std::string::npos) {
    at += page_mark.size();
    std::string page = s.output.substr(at, s.output.find(page_mark, at) - at);
    std::vector<int> lines;
    std::regex line_re("L([0-9]+)");
    for (std::sregex_iterator i(page.begin(), page.end(), line_re), e; i != e; ++i) {
      lines.push_back(std::stoi((*i)[1]));
    }
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k], lines[k - 1] + 1) << page;
    s.pages.push_back(lines.empty() ? std::make_pair(0, 0) : std::make_pair(lines.front(), lines.back()));
  }
  return s;
}

TEST(Display, PagesOfABlockByItsLineCount) {
  struct Case {
    int lines;
    std::vector<std::pair<int, int>> pages;
  };
  const Case cases[] = {
      {1, {{1, 1}}},
      {23, {{1, 23}}},
      {24, {{1, 23}, {2, 24}}},
      {30, {{1, 23}, {8, 30}}},
      {45, {{1, 23}, {23, 45}}},
      {46, {{1, 23}, {23, 46}}},
      {47, {{1, 23}, {23, 46}, {25, 47}}},
      {68, {{1, 23}, {23, 46}, {46, 68}}},
      {69, {{1, 23}, {23, 46}, {46, 69}}},
      {70, {{1, 23}, {23, 46}, {46, 69}, {48, 70}}},
      {91, {{1, 23}, {23, 46}, {46, 69}, {69, 91}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lines " + std::to_string(c.lines));
    std::string doc = block_of(c.lines);
    Shown s = show(doc);
    EXPECT_EQ(s.pages, c.pages);
    EXPECT_EQ(s.text_pos, doc.find("\n.ytop"));
    EXPECT_EQ(s.status, -1);
  }
}

TEST(Display, FirstPageShowsTitleFromRowOneAndStopsBeforeChoiceLine) {
  Shown s = show(block_of(2));
  EXPECT_EQ(s.output, "<CLS><AT 1,1>T\r\nL1\r\nL2\r");
}

TEST(Display, ContinuePromptStandsBetweenPagesAndItsKeyIsDropped) {
  Shown s = show(block_of(24), "q");
  EXPECT_NE(s.output.find("L23\n type return to continue <CLS><AT 1,1>\nL2\r\n"), std::string::npos) << s.output;
  EXPECT_EQ(s.output.find('q'), std::string::npos);
}

TEST(Display, EscapeAtContinuePromptEndsWithStatusZero) {
  Shown s = show(block_of(30), "\x1b");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.pages.size(), 1u);
}

TEST(Display, EmptyLinesBeforeTheChoiceLine) {
  // One empty line: the look-ahead sees the choice line and declines.
  std::string one = block_of(23, "\r\n");
  Shown s1 = show(one);
  EXPECT_EQ(s1.pages, (std::vector<std::pair<int, int>>{{1, 23}}));
  EXPECT_EQ(s1.text_pos, one.find("\n.ytop") - 2);
  EXPECT_EQ(s1.output.find("L23\r\n\r"), std::string::npos);  // the empty line is not written
  // Two empty lines: a second page with lines 3 to 25 (24 and 25 empty).
  std::string two = block_of(23, "\r\n\r\n");
  Shown s2 = show(two);
  EXPECT_EQ(s2.pages, (std::vector<std::pair<int, int>>{{1, 23}, {3, 23}}));
  EXPECT_EQ(s2.text_pos, two.find("\n.ytop"));
}

TEST(Display, BlockWithoutChoiceLineRunsToEndMarker) {
  std::string doc = "\r\n.aaaaaT\r\n";
  for (int i = 1; i <= 30; ++i) doc += "L" + std::to_string(i) + "\r\n";
  Shown s = show(doc);
  // The end marker stands one step further than a choice line would, so the
  // last page starts a line later than it would before a choice line.
  EXPECT_EQ(s.pages, (std::vector<std::pair<int, int>>{{1, 23}, {9, 30}}));
  EXPECT_EQ(s.text_pos, doc.size());  // on the end marker
}

TEST(Display, EndMarkerAtStartWritesNothing) {
  Shown s = show("\n.aaaaa");
  EXPECT_EQ(s.output, "");
  EXPECT_TRUE(s.pages.empty());
}

TEST(Display, HeaderFollowedAtOnceByChoiceLine) {
  std::string doc = "\r\n.aaaaa\r\n.ytop\r\n.zzz\r\n";
  Shown s = show(doc);
  EXPECT_EQ(s.output, "<CLS><AT 1,1>\r");
  EXPECT_EQ(s.text_pos, doc.find("\n.ytop"));
}

TEST(Display, BareLineFeedHeaderIsPageStartAndNotCounted) {
  // A header with nothing after its code makes its line feed the page start.
  std::string doc = "\n.aaaaa\n";
  for (int i = 1; i <= 24; ++i) doc += "L" + std::to_string(i) + "\n";
  doc += ".ytop\n.zzz\n";
  Shown bare = show(doc);
  EXPECT_EQ(bare.pages, (std::vector<std::pair<int, int>>{{1, 24}}));
  // Nor is a choice line right after such a header seen: the text runs on.
  Shown runs_on = show("\n.aaaaa\n.ytop\nmore\n.yend\n.zzz\n");
  EXPECT_EQ(runs_on.output, "<CLS><AT 1,1>\n.ytop\nmore");
}

TEST(Display, LongLineCountsOnce) {
  std::string doc = "\r\n.aaaaa\r\n" + std::string(500, 'w') + "\r\n";
  for (int i = 1; i <= 22; ++i) doc += "L" + std::to_string(i) + "\r\n";
  doc += ".ytop\r\n.zzz\r\n";
  Shown s = show(doc);
  EXPECT_EQ(s.pages.size(), 1u);
}

}  // namespace
}  // namespace dotmenu
