// What the README and the tour show of the format, taken out of them as a
// reader would copy it, and run: the README's example document browses as its
// table says, and the block the tour quotes is one of its own, as it stands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

}  // namespace
}  // namespace dotmenu
