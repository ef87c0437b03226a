#include "browser/display.h"

#include <gtest/gtest.h>

#include <optional>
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

// The numbered lines "L<first>" to "L<last>", each ended by carriage return
// and line feed.
std::string lines(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += "L" + std::to_string(i) + "\r\n";
  return out;
}

TEST(Display, OneBlock) {
  using Pages = std::vector<std::pair<int, int>>;
  struct Case {
    std::string doc;
    std::string keys;      // for the continue prompts
    Pages pages;           // first and last numbered line of each page
    std::optional<std::string> output;  // the whole output, when the case is about it
    std::size_t text_pos;  // where `show_block` leaves it, when it returns
    int status;            // -1: it returns
    const char* why;
  };
  const std::string page = "<CLS><AT 1,1>";
  const std::string prompt = "\n type return to continue ";
  const std::string two = block_of(2);
  const std::string many = block_of(24);
  const std::string one_empty = block_of(23, "\r\n");
  const std::string two_empty = block_of(23, "\r\n\r\n");
  const std::string no_choice = "\r\n.aaaaaT\r\n" + lines(1, 30);
  const std::string header_only = "\r\n.aaaaa\r\n.ytop\r\n.zzz\r\n";
  std::string bare_lf = "\n.aaaaa\n";
  for (int i = 1; i <= 24; ++i) bare_lf += "L" + std::to_string(i) + "\n";
  bare_lf += ".ytop\n.zzz\n";
  const std::string runs_on = "\n.aaaaa\n.ytop\nmore\n.yend\n.zzz\n";
  const std::string long_line =
      "\r\n.aaaaa\r\n" + std::string(500, 'w') + "\r\n" + lines(1, 22) + ".ytop\r\n.zzz\r\n";
  const Case cases[] = {
      {two, "", {{1, 2}}, page + "T\r\nL1\r\nL2\r", two.find("\n.ytop"), -1,
       "the title from row one, up to the choice line's carriage return"},
      {many, "q", {{1, 23}, {2, 24}}, page + "T\r\n" + lines(1, 22) + "L23" + prompt + page + "\n" + lines(2, 23) + "L24\r",
       many.find("\n.ytop"), -1, "the continue prompt between the pages; its key is dropped"},
      {block_of(30), "\x1b", {{1, 23}}, {}, 0, 0, "Escape at the continue prompt ends with status 0"},
      {one_empty, "", {{1, 23}}, page + "T\r\n" + lines(1, 22) + "L23\r", one_empty.find("\n.ytop") - 2, -1,
       "one empty line before the choice line: no second page, and the empty line is not written"},
      {two_empty, "", {{1, 23}, {3, 23}}, {}, two_empty.find("\n.ytop"), -1,
       "two empty lines before the choice line: a second page of lines 3 to 25"},
      // The end marker stands one step further than a choice line would, so
      // the last page starts a line later than it would before a choice line.
      {no_choice, "", {{1, 23}, {9, 30}}, {}, no_choice.size(), -1, "a block without a choice line runs to the end"},
      {"\n.aaaaa", "", {}, "", 7, -1, "the end marker at the start writes nothing"},
      {header_only, "", {{0, 0}}, page + "\r", header_only.find("\n.ytop"), -1, "a header followed at once by the choice line"},
      {bare_lf, "", {{1, 24}}, {}, bare_lf.find("\n.ytop"), -1,
       "a header with nothing after its code makes its line feed the page start, not a counted line"},
      {runs_on, "", {{0, 0}}, page + "\n.ytop\nmore", runs_on.find("\n.yend"), -1,
       "nor is a choice line right after such a header seen: the text runs on"},
      {long_line, "", {{1, 22}}, {}, long_line.find("\n.ytop"), -1, "a long line counts once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Shown s = show(c.doc, c.keys.empty() ? std::string(10, 'x') : c.keys);
    EXPECT_EQ(s.pages, c.pages);
    if (c.output) {
      EXPECT_EQ(s.output, *c.output);
    }
    if (c.status == -1) {
      EXPECT_EQ(s.text_pos, c.text_pos);
    }
    EXPECT_EQ(s.status, c.status);
  }
}

}  // namespace
}  // namespace dotmenu
