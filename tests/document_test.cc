#include "browser/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/recording_console.h"
#include "support/run_browser.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

struct Loaded {
  int status = -1;
  std::string output;
  std::vector<unsigned char> document;
  bool utf8 = true;
};

Loaded load(const std::string& name) {
  RecordingConsole console("");
  Browser b(console);
  Loaded l;
  l.status = status_of([&] { load_document(b, name); });
  l.output = console.output;
  l.document = b.document;
  l.utf8 = console.utf8_text;
  return l;
}

TEST(Document, LoadsBytesUnchangedThenEndMarkerAndPadding) {
  TempDir dir;
  std::string bytes = "\r\n.aaaaa\x1a tail\r\n\x00\xff";
  bytes.push_back('\0');
  dir.write("doc", bytes);
  Loaded l = load("doc");
  EXPECT_EQ(l.status, -1);
  ASSERT_EQ(l.document.size(), bytes.size() + 1 + kEndPadding);
  EXPECT_EQ(std::string(l.document.begin(), l.document.begin() + bytes.size()), bytes);
  for (std::size_t i = bytes.size(); i < l.document.size(); ++i) EXPECT_EQ(l.document[i], kEndMarker);
  EXPECT_EQ(document_length(l.document), bytes.find('\x1a'));
}

TEST(Document, SizeLimit) {
  struct Case {
    std::size_t size;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {0, -1, ""},
      {1, -1, ""},
      {kDocumentSpace - 1, -1, ""},
      {kDocumentSpace, 2, "error: file too big "},
      {kDocumentSpace + 1, 2, "error: file too big "},
      {3 * kDocumentSpace, 2, "error: file too big "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    dir.write("doc", std::string(c.size, 'x'));
    Loaded l = load("doc");
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.output, c.output);
    if (c.status == -1) {
      EXPECT_EQ(document_length(l.document), c.size);
    }
  }
}

TEST(Document, FilesThatCannotBeLoaded) {
  TempDir dir;
  std::filesystem::create_directory("a-directory");
  std::string long_name(300, 'n');
  EXPECT_EQ(load("missing.txt").output, "error: cannot open missing.txt");
  EXPECT_EQ(load("a-directory").output, "error: cannot read a-directory");
  EXPECT_EQ(load(long_name).output, "error: cannot open " + long_name);
  EXPECT_EQ(load("missing.txt").status, 2);
}

TEST(Document, TellsTheConsoleWhetherTheTextIsUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
    const char* why;
  };
  const Case cases[] = {
      {"plain ascii\r\n", false, "no byte above 0x7F"},
      {"caf\xc3\xa9\r\n", true, "well-formed UTF-8"},
      {"caf\x82\r\n", false, "a code page 437 byte"},
      {"caf\xc3\xa9\x1a\x82", true, "bytes after the first 0x1A do not count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("doc", c.bytes);
    EXPECT_EQ(load("doc").utf8, c.utf8);
  }
}

}  // namespace
}  // namespace dotmenu
