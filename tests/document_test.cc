/*
 * Files written to a temporary directory are loaded, and the resulting bytes, error code and UTF-8
 * flag are checked. A loaded document is the file's bytes followed by one end marker and
 * kEndPadding more of them, while its text ends at the first end marker, which may stand inside
 * the file. The later tests call is_utf8_document directly on byte buffers, including a character
 * planted at many offsets to reach the edges of its block-wise scan.
 */
#include "browser/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "support/recording_console.h"
#include "support/run_browser.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// A status of -1 means that load_document returned; another value is the status with which it
// ended the program.
struct Loaded {
  int status = -1;
  std::string output;
  DocumentBytes document;
  bool utf8 = true;
};

// The results are copied out because the browser and its console are local and gone when this
// returns. The name is looked up in the working directory, so a test needs its TempDir in place
// before the call.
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
  // The text length stops at the first 0x1A, here offset 8, after two line-end bytes and the six
  // of ".aaaaa". The bytes behind it are loaded all the same.
  EXPECT_EQ(document_length(l.document), bytes.find('\x1a'));
}

// What the loader makes of a file; the message of each error is in the
// bad-input tests.
TEST(Document, ReadResults) {
  // The limit is one byte below kDocumentSpace: a file that fills the space exactly is already too
  // big.
  struct Case {
    std::string name;
    std::size_t size;  // bytes written to `name`, when it is a file
    LoadError want;
    const char* why;
  };
  const Case cases[] = {
      {"doc", 0, LoadError::kNone, "an empty file"},
      {"doc", 1, LoadError::kNone, "one byte"},
      {"doc", kDocumentSpace - 1, LoadError::kNone, "the largest that loads"},
      {"doc", kDocumentSpace, LoadError::kTooBig, "the space full"},
      {"doc", kDocumentSpace + 1, LoadError::kTooBig, "one byte more"},
      {"doc", 3 * kDocumentSpace, LoadError::kTooBig, "far more"},
      {"doc", 2, LoadError::kNone, "two bytes, read where a full space was read before"},
      {"missing.txt", 0, LoadError::kCannotOpen, "no such file"},
      {std::string(300, 'n'), 0, LoadError::kCannotOpen, "a name longer than a file name may be"},
      {"a-directory", 0, LoadError::kCannotRead, "a directory opens but cannot be read"},
  };
  // One document for all cases: each read must leave nothing of the one before.
  DocumentBytes document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new directory for each case keeps "missing.txt" absent and lets "a-directory" be created
    // again without a clash.
    TempDir dir;
    std::filesystem::create_directory("a-directory");
    if (c.name == "doc") dir.write("doc", std::string(c.size, 'x'));
    EXPECT_EQ(read_document(c.name, document), c.want);
    if (c.want == LoadError::kNone) {
      // The file holds nothing but "x", so no end marker inside it can shorten the text and the
      // length equals the file size.
      EXPECT_EQ(document_length(document), c.size);
      ASSERT_EQ(document.size(), c.size + 1 + kEndPadding);
      // The count equals the length of the whole tail, so every byte behind the text has to be an
      // end marker. The size is asserted first, which keeps the start of the range inside the
      // vector.
      EXPECT_EQ(std::count(document.begin() + static_cast<std::ptrdiff_t>(c.size), document.end(), kEndMarker),
                static_cast<std::ptrdiff_t>(1 + kEndPadding));
    }
  }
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

// The answer is true when the bytes before the first end marker are well-formed and at least one
// of them is above 0x7F. Plain ASCII therefore gives false, though it is valid UTF-8 as well.
TEST(Document, IsUtf8Document) {
  struct DocCase {
    std::string bytes;
    bool want;
    const char* why;
  };
  // The last case passes its length of 4, because a string built from the bare literal would end
  // at the NUL and lose the high bytes.
  const DocCase cases[] = {
      {"", false, "empty"},
      {"plain text\n", false, "ASCII only holds no byte above 0x7F"},
      {"caf\xC3\xA9\n", true, "well-formed with a high byte"},
      {"\xF0\x9F\x98\x80", true, "a four-byte form"},
      {"\xC2\x80", true, "U+0080 is well-formed, though it is shown as U+FFFD"},
      {"caf\x82", false, "a lone continuation byte"},
      {"caf\xC3", false, "cut short by the end of the bytes"},
      {"caf\xC3\x1A\xA9", false, "cut short by the end marker"},
      {"\xC0\x80", false, "overlong"},
      {"\xED\xA0\x80", false, "surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"caf\xC3\xA9\x1A\x82\xFF", true, "bytes after the end marker are ignored"},
      {"plain\x1A\xC3\xA9", false, "high bytes after the end marker do not count"},
      {"\x1A\xC3\xA9", false, "the end marker first"},
      {std::string("a\0\xC3\xA9", 4), true, "NUL is ASCII"},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.why);
    // In a buffer of exactly their size, so that a sanitizer build reports a read past the end.
    std::vector<unsigned char> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(is_utf8_document(bytes.data(), bytes.size()), c.want);
  }
}

// The check passes over ASCII in blocks of many bytes: a high byte is met
// at every offset of a long ASCII run, and one behind the end marker never.
TEST(Document, IsUtf8DocumentAtEveryOffset) {
  struct Planted {
    std::string bytes;
    bool want;
    const char* why;
  };
  const Planted planted[] = {
      {"\xC3\xA9", true, "a well-formed character"},
      {"\x82", false, "a lone continuation byte"},
      {"\xC3", false, "a character cut short by the end"},
      {"\x1A\x82", false, "a high byte behind the end marker"},
  };
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.why);
    // Starting at 0 and moving by one byte puts the planted bytes at the start, inside and across
    // the edges of the blocks, whatever their alignment, for blocks well below 300 bytes.
    for (std::size_t at = 0; at < 300; ++at) {
      SCOPED_TRACE(at);
      std::string text = std::string(at, 'a') + p.bytes;
      std::vector<unsigned char> bytes(text.begin(), text.end());
      // ASSERT ends the test at the first wrong offset, which the two traces name, where EXPECT
      // could repeat one failure hundreds of times.
      ASSERT_EQ(is_utf8_document(bytes.data(), bytes.size()), p.want);
      // The lone C3 is left out because a "z" behind it would turn a character cut short by the
      // end into one broken by a wrong byte, which is a different case.
      if (p.bytes != "\xC3") {
        bytes.insert(bytes.end(), 40, 'z');  // ASCII after it changes nothing
        ASSERT_EQ(is_utf8_document(bytes.data(), bytes.size()), p.want);
      }
    }
  }
}

}  // namespace
}  // namespace dotmenu
