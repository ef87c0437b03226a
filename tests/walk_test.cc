/*
 * Builds documents from the source tree, shape and random generators and handwritten edge cases,
 * and passes each to walk_differences, where an empty string means that no difference was found.
 * Two further tests check the tools themselves: one damages a line table and expects a reported
 * difference, the other compares records fetched singly with the full list. The last test pins
 * known facts about one example document. SCOPED_TRACE names the input in a failure, since the
 * loops run many documents through the same expectation.
 */
#include "browser/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/document.h"
#include "support/shapes.h"
#include "support/temp_dir.h"
#include "support/walk_check.h"

namespace dotmenu {
namespace {

namespace fs = std::filesystem;

// The documents of a folder of the source tree; a browser fuzz input is
// its document up to the line that opens its keys.
std::vector<std::pair<std::string, std::string>> documents_in(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> docs;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(DOTMENU_SOURCE_DIR) / folder)) {
    if (!e.is_regular_file()) continue;
    std::string bytes = read_file(e.path());
    // Without the marker, find gives npos and substr keeps the whole file, so plain documents and
    // fuzz inputs take the same path.
    bytes = bytes.substr(0, bytes.find("\n--keys--\n"));
    // A document of kDocumentSpace bytes or more is left out silently, so it does not add to the
    // caller's count.
    if (bytes.size() < kDocumentSpace) docs.emplace_back(e.path().filename().string(), bytes);
  }
  return docs;
}

TEST(Walk, EqualsTheDriverOnTheRepositorysDocuments) {
  int walked = 0;
  for (const char* folder : {"examples", "fuzz/documents", "fuzz/corpus/browser", "fuzz/corpus/check",
                             "tests/site/documents"}) {
    for (const auto& [name, bytes] : documents_in(folder)) {
      SCOPED_TRACE(std::string(folder) + "/" + name);
      EXPECT_EQ(walk_differences(bytes), "");
      ++walked;
    }
  }
  // Guards against passing on nothing: emptied folders or documents all skipped for their size
  // would otherwise leave no expectation to fail.
  EXPECT_GT(walked, 150);
}

TEST(Walk, EqualsTheDriverOnEveryShape) {
  for (const std::string& shape : shape_names()) {
    for (std::size_t size : {300, 4000, 20000}) {
      SCOPED_TRACE(shape + " of " + std::to_string(size) + " bytes");
      std::string doc = generate_shape(shape, size);
      ASSERT_EQ(doc.size(), size);
      EXPECT_EQ(walk_differences(doc), "");
    }
  }
}

TEST(Walk, EqualsTheDriverOnRandomDocuments) {
  for (std::uint32_t seed = 1; seed <= 600; ++seed) {
    SCOPED_TRACE("random document " + std::to_string(seed));
    // The product is taken before the remainder, so the second argument climbs by 11 and wraps:
    // seed 454 gives 5094, seed 455 gives 105.
    EXPECT_EQ(walk_differences(generate_random_document(seed, 100 + seed * 11 % 5000)), "");
  }
}

// The cases of the display and the steps at their edges.
TEST(Walk, EqualsTheDriverAtTheEdges) {
  auto lines = [](int n, const std::string& eol) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + eol;
    return s;
  };
  std::vector<std::string> docs = {
      "", "\n", "\n.aaaaa", "\n.aaaaa\n.y", "\n.aaaaa\n.yab", ".aaaaa\n.ytop\n.zzz\n",
      "\n.aaaaa\n.ytop\n.zzz\n", "\n.aaaaa\n\n.ytop\n.zzz", "\n.aaaaa\x1A\n.ytop\n.zzz",
      "\n.aaaaa\n.zzz\n.ytop\n", "\n.aaaaa\n.zaaaaa\n", "\n.aaaaa\n.ytop\n\n.atopa\n.ytop\n.zaaaaa\n",
  };
  for (int n : {22, 23, 24, 25, 45, 46, 47, 48, 69, 70, 100}) {
    for (const std::string& eol : {std::string("\r\n"), std::string("\n")}) {
      // The leading line feed stays bare even when eol is CR LF, so those documents mix both line
      // ends.
      std::string block = "\n.aaaaa title" + eol + lines(n, eol);
      // The first three variants put no, one and two empty lines between the text and the .ytop
      // line; the fourth stops after the text, and the last has more text after .zzz.
      docs.push_back(block + ".ytop" + eol + ".zzz" + eol);
      docs.push_back(block + eol + ".ytop" + eol + ".zzz" + eol);
      docs.push_back(block + eol + eol + ".ytop" + eol + ".zzz" + eol);
      docs.push_back(block);
      docs.push_back(block + ".zzz" + eol + lines(n, eol) + ".yend" + eol);
    }
  }
  for (const std::string& doc : docs) {
    SCOPED_TRACE(std::to_string(doc.size()) + " bytes, " + std::to_string(std::count(doc.begin(), doc.end(), '\n')) + " line feeds, CR: " + std::to_string(doc.find('\r') != std::string::npos) + "\n" + doc.substr(0, 60));
    EXPECT_EQ(walk_differences(doc), "");
  }
}

// The comparison finds a fault in the table the steps are answered from.
TEST(Walk, APlantedFaultInTheTableFailsTheComparison) {
  std::string doc = generate_shape("menu", 6000);
  DocumentBytes document = make_document(doc);
  CodeIndex codes(document);
  for (int which = 0; which < 2; ++which) {
    // Made anew in each pass, because the pass erases an entry and then moves the table into its
    // Walk.
    DotLineTable table = dot_line_table(document);
    std::vector<std::size_t>& lines = which == 0 ? table.choice_lines : table.up_lines;
    // At least four entries are needed so that the erased one, at index 2, has neighbours on both
    // sides.
    ASSERT_GT(lines.size(), 3u);
    lines.erase(lines.begin() + 2);
    Walk walk(document, codes, false, std::move(table));
    EXPECT_NE(walk_differences(document, walk), "") << (which == 0 ? "a choice line left out" : "an up line left out");
  }
  // The control: the same document with an undamaged table must show no difference, which ties the
  // differences above to the erased line.
  Walk sound(document, codes, false);
  EXPECT_EQ(walk_differences(document, sound), "");
}

// A block's record is made when it is first asked for: asked for in any
// order, before or without the whole list, it is the same.
TEST(Walk, RecordsAskedForOneByOneEqualTheWholeList) {
  for (const std::string& doc : {generate_shape("chain", 3000), generate_shape("no-choice", 3000),
                                 generate_random_document(7, 4000), generate_random_document(9, 4000)}) {
    DocumentBytes document = make_document(doc);
    CodeIndex codes(document);
    Walk listed(document, codes, false);
    Walk asked(document, codes, false);
    const std::vector<WalkedBlock>& all = listed.blocks();
    ASSERT_FALSE(all.empty());
    // Runs from the last block to the first, the reverse of the list; testing before the decrement
    // keeps the unsigned index from wrapping at 0.
    for (std::size_t i = all.size(); i-- > 0;) {
      const WalkedBlock* b = asked.block_at(all[i].feed);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(*b, all[i]);
      // Compares pointers, not contents: lookup by code and lookup by feed must lead to the same
      // stored record.
      EXPECT_EQ(asked.find(b->code), b);
      // The step from a line a block reads is that block's step.
      if (b->down.kind == StepKind::kCode) {
        EXPECT_EQ(asked.step_from_choice_line(b->down.feed), b->down);
      }
      if (b->up.kind != StepKind::kNone) {
        EXPECT_EQ(asked.step_from_up_line(b->up.feed), b->up);
      }
    }
    // The whole list is asked for only now, after the single requests, so records already made
    // must fit into it unchanged.
    EXPECT_EQ(asked.blocks(), all);
  }
}

TEST(Walk, FindsBlocksAndTheReachOfTheTour) {
  DocumentBytes document = make_document(read_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt"));
  CodeIndex codes(document);
  Walk walk(document, codes, true);
  // Fatal on null, because the lines below dereference the result.
  ASSERT_NE(walk.top(), nullptr);
  EXPECT_EQ(walk.top()->code, "aaaaa");
  EXPECT_EQ(walk.top()->reach, std::optional<std::size_t>(0));
  EXPECT_EQ(walk.find("aaaaa"), walk.top());
  EXPECT_EQ(walk.find("nope!"), nullptr);
  // One past a block's feed finds nothing: the lookup needs the exact position, not the nearest
  // block.
  EXPECT_EQ(walk.block_at(walk.top()->feed + 1), nullptr);
  EXPECT_TRUE(walk.reached(walk.top()->feed));
  EXPECT_EQ(walk.top()->up.kind, StepKind::kTopMarker);
  EXPECT_TRUE(walk.outline().utf8);
  EXPECT_GT(walk.outline().blocks.size(), 5u);
}

}  // namespace
}  // namespace dotmenu
