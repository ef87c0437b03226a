// What the README, the tour and dotmenu(5) show of the format, taken out of
// them as a reader would copy it, and run: the README's example document
// browses as its table says, the block the tour quotes is one of its own, as
// it stands, the example file is the one the manual page lists, and the page
// lengths that the pages state are the ones the program shows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;

// The first fenced block after the line `heading`, each line ending in a line
// feed, as copying it out of the README gives it.
std::string fenced_block_after(const std::string& text, const std::string& heading) {
  std::size_t at = text.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  std::size_t open = text.find("\n```\n", at);
  if (open == std::string::npos) return "";
  std::size_t close = text.find("\n```\n", open + 4);
  if (close == std::string::npos) return "";
  return text.substr(open + 5, close - open - 4);
}

// What the last screen shows: everything after the last screen clear.
std::string last_screen(const std::string& out) {
  std::size_t at = out.rfind("\x1b[2J");
  return at == std::string::npos ? out : out.substr(at + 4);
}

TEST(Docs, ReadmeFormatExampleBrowsesAsCopied) {
  std::string doc = fenced_block_after(read_file(kSource + "/README.md"), "## The document format, in short");
  ASSERT_NE(doc.find("\n.aaaaa "), std::string::npos) << "no example document found in the README";
  TempDir dir;
  dir.write("menu.txt", doc);
  ProcessResult check = run_program(DOTMENU_CHECK_BINARY, {"dotmenu-check", "menu.txt"}, "", dir.path());
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(check.status, 0);

  const std::string top = " Welcome\r\n  a  The first subject\r\n  b  The second subject\r\n";
  struct Case {
    std::string keys;
    std::string screen;  // how the last screen begins
    const char* why;
  };
  const std::vector<Case> cases = {
      {"", top, "the top block, its title on the top line"},
      {"a", " The first subject\r\nThis is the text of the first subject.\r\n", "key a leads to atopa"},
      {"b", " The second subject\r\nThis is the text of the second subject.\r\n", "key b leads to atopb"},
      {"bz", top, "z in a child leads back to the top"},
      {"ax ", top, "a stem that leads nowhere: the notice, a key, then up to the top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = run_dotmenu({"menu.txt"}, c.keys, dir.path().string());
    EXPECT_EQ(last_screen(r.out).substr(0, c.screen.size() + 6), "\x1b[2;2H" + c.screen);
    EXPECT_EQ(r.status, 0);
  }
  // z at the top ends the program before any further screen.
  ProcessResult out = run_dotmenu({"menu.txt"}, "zb", dir.path().string());
  EXPECT_EQ(last_screen(out.out).substr(6, top.size()), top);
  EXPECT_EQ(out.status, 0);
}

TEST(Docs, TourQuotesOneOfItsOwnBlocksAsItStands) {
  std::string tour = read_file(kSource + "/examples/tour.txt");
  const std::string indent = "\r\n  .a";
  std::size_t from = tour.find(indent);
  ASSERT_NE(from, std::string::npos) << "the tour quotes no block";
  // The quoted lines run from the indented header line to the indented up line.
  std::size_t up = tour.find("\r\n  .z", from);
  ASSERT_NE(up, std::string::npos);
  std::size_t end = tour.find("\r\n", up + 2);
  std::string quoted;
  for (std::size_t line = from + 2; line < end;) {
    std::size_t next = tour.find("\r\n", line);
    std::string text = tour.substr(line, next - line);
    quoted += (text.rfind("  ", 0) == 0 ? text.substr(2) : text) + "\r\n";
    line = next + 2;
  }
  std::string header = quoted.substr(0, quoted.find(' '));
  std::size_t real = tour.find("\r\n" + header + " ");
  ASSERT_NE(real, std::string::npos) << header << " is not a block of the tour";
  EXPECT_EQ(tour.substr(real + 2, quoted.size()), quoted);
}

// The lines of `text`, split at line feeds, each without its carriage return.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// The lines of a manual page's first example after the line `after`, as
// the source holds them between .EX and .EE, with the escapes that keep a
// leading dot from being a request taken out.
std::vector<std::string> manual_example_after(const std::string& page, const std::string& after) {
  std::vector<std::string> lines = lines_of(page);
  std::vector<std::string> example;
  bool seen = false;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == after) seen = true;
    if (!seen) continue;
    if (line == ".EX") {
      inside = true;
    } else if (line == ".EE" && inside) {
      break;
    } else if (inside) {
      example.push_back(line.rfind("\\&", 0) == 0 ? line.substr(2) : line);
    }
  }
  return example;
}

TEST(Docs, ManualExampleIsTheExampleFile) {
  const std::string file = read_file(kSource + "/examples/menu.txt");
  const std::string page = read_file(kSource + "/man/dotmenu.5");
  std::string listed;
  for (const std::string& line : manual_example_after(page, ".SH EXAMPLE")) listed += line + "\r\n";
  EXPECT_EQ(file, listed) << "examples/menu.txt is not the document that dotmenu(5) lists";

  // The README's copy differs only in its first line, which is never shown,
  // and in its line ends.
  std::vector<std::string> readme =
      lines_of(fenced_block_after(read_file(kSource + "/README.md"), "## The document format, in short"));
  std::vector<std::string> lines = lines_of(file);
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::vector<std::string>(readme.begin() + 1, readme.end()),
            std::vector<std::string>(lines.begin() + 1, lines.end()));

  // The tree that the page shows is the one dotmenu-check writes.
  std::vector<std::string> tree = manual_example_after(page, "Check it, and see its tree:");
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.front(), "$ dotmenu\\-check \\-\\-tree menu.txt");
  std::string want;
  for (std::size_t i = 1; i < tree.size(); ++i) want += tree[i] + "\n";
  ProcessResult r =
      run_program(DOTMENU_CHECK_BINARY, {"dotmenu-check", "--tree", "menu.txt"}, "", kSource + "/examples");
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// One screen of a long block: what stands at the cursor's first row (the
// title on a first page, nothing on a later one), the text lines below it,
// and the prompt that ends it.
struct Page {
  std::string head;
  std::vector<std::string> lines;
  std::string prompt;
};

// The screens that `out` clears and draws, the last one as far as the
// program wrote it before it ended.
std::vector<Page> pages_of(const std::string& out) {
  std::vector<Page> pages;
  const std::string clear = "\x1b[2J\x1b[2;2H";
  for (std::size_t at = out.find(clear); at != std::string::npos;) {
    std::size_t next = out.find(clear, at + 1);
    std::string screen =
        out.substr(at + clear.size(), next == std::string::npos ? std::string::npos : next - at - clear.size());
    for (std::size_t reset; (reset = screen.find("\x1b[0m")) != std::string::npos;) screen.erase(reset, 4);
    std::vector<std::string> rows;
    for (std::string& row : lines_of(screen)) {
      // A document's own carriage return stands before the line end.
      if (!row.empty() && row.back() == '\r') row.pop_back();
      rows.push_back(row);
    }
    if (rows.size() < 2) break;  // a screen cut before its first line end
    Page page;
    page.head = rows.front();
    page.lines.assign(rows.begin() + 1, rows.end() - 1);
    page.prompt = rows.back();
    pages.push_back(page);
    at = next;
  }
  return pages;
}

// The groups of the first match of `pattern` in `text`, read as whole
// numbers; each line end in `text` is taken for one blank, as a reader reads
// across it.
std::vector<int> numbers_stated(const std::string& text, const std::string& pattern) {
  const std::string joined = std::regex_replace(text, std::regex("\r?\n"), " ");
  std::smatch m;
  std::vector<int> numbers;
  if (!std::regex_search(joined, m, std::regex(pattern))) return numbers;
  for (std::size_t i = 1; i < m.size(); ++i) numbers.push_back(std::stoi(m[i].str()));
  return numbers;
}

const std::string kContinue = " type return to continue ";
const std::string kPrompt = "please type letter of choice, z is up \\ is help  esc is quit ?";

TEST(Docs, PageLengthsAreTheOnesTheProgramShows) {
  // A block of 80 numbered lines: four pages.
  std::string doc = "\r\n.aaaaa Title\r\n";
  for (int i = 1; i <= 80; ++i) doc += "line " + std::to_string(i) + "\r\n";
  doc += ".ytop\r\n.zzz\r\n";
  TempDir dir;
  dir.write("long.txt", doc);
  std::vector<Page> pages = pages_of(run_dotmenu({"long.txt"}, "   ", dir.path().string()).out);
  ASSERT_EQ(pages.size(), 4u);

  std::vector<int> manual = numbers_stated(
      read_file(kSource + "/man/dotmenu.5"),
      "the first page holds the rest of the header line and the next ([0-9]+) lines, and each later page "
      "([0-9]+) lines, the first of them the last line of the page before; the last page of a block always "
      "shows the ([0-9]+) lines just above the prompt");
  ASSERT_EQ(manual.size(), 3u) << "dotmenu(5) no longer states the page lengths in these words";
  EXPECT_EQ(pages[0].head, " Title");
  EXPECT_EQ(pages[0].lines.size(), static_cast<std::size_t>(manual[0]));
  EXPECT_EQ(pages[0].lines.front(), "line 1");
  for (std::size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(pages[i].head, "");
    EXPECT_EQ(pages[i].lines.size(), static_cast<std::size_t>(manual[1]));
    EXPECT_EQ(pages[i].lines.front(), pages[i - 1].lines.back());
    EXPECT_EQ(pages[i].prompt, kContinue);
  }
  EXPECT_EQ(pages[3].lines.size(), static_cast<std::size_t>(manual[2]));
  EXPECT_EQ(pages[3].lines.back(), "line 80");
  EXPECT_EQ(pages[3].prompt, kPrompt);

  // The tour's long block tells its reader how much each of its three pages shows.
  const std::string tour = read_file(kSource + "/examples/tour.txt");
  std::vector<int> told = numbers_stated(
      tour, "the title and ([0-9]+) lines on the first page, ([0-9]+) on the next, ([0-9]+) on the last");
  ASSERT_EQ(told.size(), 3u) << "the tour no longer states its page lengths in these words";
  std::vector<int> last_told =
      numbers_stated(tour, "The last page of a block always shows the ([0-9]+) text lines just above the prompt");
  ASSERT_EQ(last_told.size(), 1u);
  std::vector<Page> tour_pages = pages_of(run_dotmenu({"examples/tour.txt"}, "d  ", kSource).out);
  ASSERT_EQ(tour_pages.size(), 4u);  // the top block, then the long block's three pages
  EXPECT_EQ(tour_pages[1].head, " A long block: pages and the continue prompt");
  EXPECT_EQ(tour_pages[1].lines.size(), static_cast<std::size_t>(told[0]));
  EXPECT_EQ(tour_pages[2].lines.size(), static_cast<std::size_t>(told[1]));
  EXPECT_EQ(tour_pages[3].lines.size(), static_cast<std::size_t>(told[2]));
  EXPECT_EQ(tour_pages[3].lines.size(), static_cast<std::size_t>(last_told[0]));
  EXPECT_EQ(tour_pages[3].prompt, kPrompt);
}

}  // namespace
}  // namespace dotmenu
