// The terminal console's output, written to a file in place of a terminal.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// Runs `body` on a terminal console that writes to a file, and returns what it wrote.
template <typename Body>
std::string output_of(Body&& body) {
  TempDir dir;
  std::string path = (dir.path() / "out").string();
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    TerminalConsole console(in, out);
    body(console);
  }
  close(in);
  close(out);
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(TerminalOutput, CharacterAcrossTheOutputLimitStaysWhole) {
  // 65,534 bytes, then a lone 0xC3 that a second 0xC3 breaks: its glyph takes
  // the output past 64 KiB, which is written out while the second 0xC3 waits
  // for the 0xA9 that makes "é" with it.
  const std::size_t before = 64 * 1024 - 2;
  std::string out = output_of([&](TerminalConsole& c) {
    c.set_utf8_text(true);
    for (std::size_t i = 0; i < before; ++i) c.put_char('x');
    for (unsigned char b : {0xC3, 0xC3, 0xA9}) c.put_char(b);
  });
  ASSERT_EQ(out.substr(0, before), std::string(before, 'x'));
  EXPECT_EQ(out.substr(before), "\xe2\x94\x9c\xc3\xa9");  // "├é"
}

}  // namespace
}  // namespace dotmenu
