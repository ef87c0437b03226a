/*
 * These tests hold CodeIndex to the answers of find_block, so the expected positions need not be
 * written by hand. A helper collects the code of each dot line in a document, runs the browser's
 * own search for it, and compares position and prefix lookups with the index. One test feeds it
 * the fuzz corpus, the other small documents with awkward edges, followed by a few direct lookups
 * with fixed answers.
 */
#include "browser/code_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/startup.h"
#include "support/recording_console.h"

namespace dotmenu {
namespace {

// Where `find_block` finds `code` in `document`, or kNoDotLine.
std::size_t search(const DocumentBytes& document, const std::string& code) {
  RecordingConsole console("");
  Browser b(console);
  b.document = document;
  // The key is reset first, then the code is laid over it from kSearchKeyCode on. The copy checks
  // no bounds, so a code must not be longer than the room behind that offset; the callers pass
  // kCodeBytes bytes.
  reset_search_key(b);
  std::copy(code.begin(), code.end(), b.search_key.begin() + kSearchKeyCode);
  find_block(b);
  // A miss is told by code_missing, so text_pos counts as a result only when that is 0. It is then
  // the offset of the line feed before the dot: 0 for "\n.abcde\n".
  return b.code_missing == 0 ? b.text_pos : kNoDotLine;
}

// The five bytes after every line feed and "." of `bytes`, those after the
// end marker and those cut short by it included.
std::vector<std::string> dot_line_codes(const std::string& bytes) {
  std::vector<std::string> codes;
  // The padding gives a dot line near the end a code of full length: "\n.abcd" yields "abcd" and
  // one end marker.
  std::string padded = bytes + std::string(kCodeBytes, static_cast<char>(kEndMarker));
  // The scan goes on one byte after the match, not behind the code, because a code may itself hold
  // a dot line. In "\n.a\nb\n.\n.\n\n." the code at offset 0 is "a\nb\n.", which contains the
  // match at offset 5.
  for (std::size_t p = bytes.find("\n."); p != std::string::npos; p = bytes.find("\n.", p + 1)) {
    codes.push_back(padded.substr(p + kSearchKeyCode, kCodeBytes));
  }
  return codes;
}

// Checks the index of `bytes` against the search for every code a dot line
// holds, and against the codes found, for each child prefix among them.
void expect_index_is_the_search(const std::string& bytes) {
  DocumentBytes document = make_document(bytes);
  CodeIndex index(document);
  std::map<std::string, std::size_t> found;  // every code the search finds
  for (const std::string& code : dot_line_codes(bytes)) {
    std::size_t want = search(document, code);
    // ASSERT leaves this helper and not the test that called it, so after a mismatch the corpus
    // loop still goes on to the next file.
    ASSERT_EQ(index.find(code), want) << "code " << testing::PrintToString(code);
    if (want != kNoDotLine) found.emplace(code, want);
  }
  for (const auto& [code, feed] : found) {
    std::string prefix = code.substr(0, kChildPrefixBytes);
    // The map is sorted, so codes with one prefix stand side by side from lower_bound on. The
    // range first runs to the end of the map and is then cut at the first code without the prefix.
    std::vector<std::pair<std::string, std::size_t>> want(found.lower_bound(prefix), found.end());
    want.erase(std::find_if(want.begin(), want.end(), [&](const auto& c) { return c.first.rfind(prefix, 0) != 0; }),
               want.end());
    std::vector<std::pair<std::string, std::size_t>> got;
    for (const IndexedCode& c : index.with_prefix(prefix)) got.emplace_back(c.code, c.feed);
    // The vectors are compared in order, so with_prefix must return its codes sorted as
    // std::string sorts them, with bytes above 0x7F after ASCII.
    ASSERT_EQ(got, want) << "prefix " << testing::PrintToString(prefix);
  }
}

TEST(CodeIndex, FindsWhatTheSearchFindsOnEveryDotLineOfTheFuzzCorpus) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DOTMENU_SOURCE_DIR "/fuzz/corpus")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file of this size or more is one that read_document refuses as too big.
    if (bytes.size() >= kDocumentSpace) continue;
    SCOPED_TRACE(entry.path().string());
    expect_index_is_the_search(bytes);
    ++files;
  }
  // Without this count the test would also pass on an empty corpus directory, having compared
  // nothing.
  EXPECT_GT(files, 100u);
}

TEST(CodeIndex, EdgesOfTheDocument) {
  struct Case {
    std::string doc;
    const char* why;
  };
  const Case cases[] = {
      {"", "an empty document"},
      {".aaaaa first line\n.aaaaa\n", "the first line has no line feed before it; the second is found"},
      {"\n.abcde one\n.abcde two\n.abcdf\n", "the first of two lines with one code"},
      {"\n.ytop\n.zaaaaa\n.aaaaa text\n", "choice, up and header lines alike"},
      {"\n.abcd", "a code cut short at the end"},
      {"\n.abcde", "a code that ends at the end"},
      {"\n.abc\x1a\n.abcde\n", "a code cut short by an end marker inside, and a dot line behind it"},
      {"\n.a\nb\n.\n.\n\n.", "line ends inside codes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    expect_index_is_the_search(c.doc);
  }
  CodeIndex index(make_document("\n.abcde\n"));
  EXPECT_EQ(index.find("abcde"), 0u);
  EXPECT_EQ(index.find("abcd"), kNoDotLine) << "only a whole code is found";
  EXPECT_EQ(index.find("abcdex"), kNoDotLine);
  EXPECT_EQ(index.find("zzzzz"), kNoDotLine);
}

}  // namespace
}  // namespace dotmenu
