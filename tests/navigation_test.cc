#include "browser/navigation.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/document.h"
#include "browser/startup.h"
#include "support/documents.h"
#include "support/recording_console.h"
#include "support/run_browser.h"

namespace dotmenu {
namespace {

// A browser over `doc` whose search key names the top block.
struct Fixture {
  explicit Fixture(const std::string& doc) : b(console) {
    b.document = make_document(doc);
    reset_search_key(b);
  }
  std::string key() const { return std::string(b.search_key.begin(), b.search_key.end()); }
  void set_code(const std::string& code) { std::copy(code.begin(), code.end(), b.search_key.begin() + 2); }
  RecordingConsole console{""};
  Browser b;
};

TEST(Navigation, WorkedExampleFindsTopBlockThroughLineOneEnd) {
  Fixture f(worked_example());
  find_block(f.b);
  EXPECT_EQ(f.b.code_missing, 0);
  EXPECT_EQ(f.b.text_pos, 1u);  // the line feed that ends the empty first line
}

TEST(Navigation, WorkedExampleDownStepTakesStemAndLetter) {
  Fixture f(worked_example());
  // Where the display leaves it: on the line feed that opens ".ytop".
  std::string doc = worked_example();
  f.b.text_pos = doc.find("\n.ytop");
  step_down(f.b, 'b');
  EXPECT_EQ(f.key(), std::string("\n.atopb\n"));  // carried byte: the choice line's own line feed
  EXPECT_EQ(f.b.text_pos, doc.find("\n.ytop"));
  find_block(f.b);
  EXPECT_EQ(f.b.code_missing, 0);
  EXPECT_EQ(f.b.text_pos, doc.find("\n.atopb"));
}

TEST(Navigation, UpStepTakesUpLineCodeAndCarriedCarriageReturn) {
  std::string doc = worked_example();
  Fixture f(doc);
  f.b.text_pos = doc.find("\n.ytwo");
  step_up(f.b);
  EXPECT_EQ(f.key(), std::string("\n.aaaaa\r"));
  EXPECT_EQ(f.b.text_pos, doc.find("\n.zaaaaa", doc.find("\n.ytwo")) + 1);  // on the up line's "."
}

TEST(Navigation, UpStepStopsAtTopMarker) {
  std::string doc = worked_example();
  Fixture f(doc);
  f.b.text_pos = doc.find("\n.ytop");
  EXPECT_EQ(status_of([&] { step_up(f.b); }), 0);
  EXPECT_EQ(f.key(), std::string("\n.aaaaaa"));  // unchanged
  EXPECT_EQ(f.console.output, "");
}

TEST(Navigation, BareLineFeedsCarryTheNextLinesFirstByte) {
  std::string doc = "\n.aaaaa\ntext\n.ytop\n.zzz\n.atopb\nb\n.ytwo\n.zaaaaa\n.atopc\n";
  Fixture f(doc);
  f.b.text_pos = doc.find("\n.ytop");
  step_down(f.b, 'b');
  EXPECT_EQ(f.key(), std::string("\n.atopb."));
  f.b.text_pos = doc.find("\n.ytwo");
  step_up(f.b);
  EXPECT_EQ(f.key(), std::string("\n.aaaaa\n"));
}

TEST(Navigation, FindBlockCases) {
  struct Case {
    std::string doc;
    std::string code;
    bool found;
    std::size_t pos;  // where the header's line feed is, when found
    const char* why;
  };
  const Case cases[] = {
      {".aaaaa\ntext\n", "aaaaa", false, 0, "a header at byte 0 has no line feed before it"},
      {"\n.abcde first\n\n.abcde second\n", "abcde", true, 0, "the first of two equal codes wins"},
      {"\n.aaaaa\x1a\n.abcde\n", "abcde", false, 0, "a 0x1A inside the file ends the document"},
      {"\n.aAAAA\n", "aaaaa", false, 0, "codes compare byte for byte, case included"},
      {"", "aaaaa", false, 0, "an empty document holds no block"},
      {"x\n.ab", "abcde", false, 0, "a header cut off by the end"},
      {"x\n.abcde", "abcde", true, 1, "a header at the very end, without its line end"},
      {"\n.ytopa\n", "ytopa", true, 0, "a code beginning with y is still a header to the search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fixture f(c.doc);
    f.set_code(c.code);
    find_block(f.b);
    EXPECT_EQ(f.b.code_missing, c.found ? 0 : 1);
    if (c.found) {
      EXPECT_EQ(f.b.text_pos, c.pos);
    }
  }
}

TEST(Navigation, SearchKeyHoldingEndMarkerNeverMatchesBehindIt) {
  // The key's code ends in 0x1A, as when it was copied from a line at the very end.
  Fixture f("\n.ab");
  f.set_code(std::string("ab\x1a\x1a\x1a"));
  find_block(f.b);
  EXPECT_EQ(f.b.code_missing, 1);
}

TEST(Navigation, StepsNearFirstByteStartAtFirstByte) {
  // The choice line's line feed is at byte 0, which the one-byte look-ahead never
  // sees; the one at byte 6 is found although the step would start before byte 0.
  std::string doc = "\n.yabc\n.yxyz\n.zaaaaa\n";
  Fixture f(doc);
  f.b.text_pos = 3;
  step_down(f.b, 'q');
  EXPECT_EQ(f.key().substr(0, 7), "\n.axyzq");
  f.b.text_pos = 2;
  step_up(f.b);
  EXPECT_EQ(f.key().substr(0, 7), "\n.aaaaa");
}

TEST(Navigation, MissingDotLinesAreFatal) {
  struct Case {
    std::string doc;
    bool down;
    std::string want;
    const char* why;
  };
  const Case cases[] = {
      {"\n.aaaaa\ntext\n", true, "error: cant find .y code ", "no choice line before the end"},
      {"\n.aaaaa\ntext\n.ytop\n", false, "error: cant find code \n.zzz", "no up line before the end"},
      {"\n.aaaaa\ntext\x1a\n.ytop\n.zzz\n", true, "error: cant find .y code ", "a 0x1A hides the choice line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fixture f(c.doc);
    f.b.text_pos = 8;
    int status = status_of([&] { c.down ? step_down(f.b, 'a') : step_up(f.b); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(f.console.output, c.want);
  }
}

TEST(Navigation, UpStepFromAnUpLinesDotFindsThatLineAgain) {
  std::string doc = worked_example();
  Fixture f(doc);
  f.b.text_pos = doc.find("\n.ytwo");
  step_up(f.b);
  std::size_t first = f.b.text_pos;
  step_up(f.b);
  EXPECT_EQ(f.b.text_pos, first);
  EXPECT_EQ(f.key(), std::string("\n.aaaaa\r"));
}

TEST(Navigation, AnyByteServesAsTheLetter) {
  std::string doc = worked_example();
  for (int letter : {0x37, 0x42, 0xCB, 0x1A}) {
    Fixture f(doc);
    f.b.text_pos = doc.find("\n.ytop");
    step_down(f.b, static_cast<unsigned char>(letter));
    EXPECT_EQ(f.b.search_key[6], letter);
    EXPECT_EQ(std::string(f.b.search_key.begin() + 2, f.b.search_key.begin() + 6), "atop");
  }
}

// The queries the authoring tool asks must name the very lines the steps
// take, from every position: the start, inside a block, near a short line
// within reach, on the top marker, past the last dot line.
TEST(Navigation, StepQueriesNameTheLinesTheStepsTake) {
  const std::string docs[] = {
      worked_example(),
      "\n.aaaaa\n.ya\n.ytop\n.zzz\n.atopa\n.y\n.z\n.zaaaaa\r\n",
      "\n.aaaaa\ntext\n.ytop\n",
      "x\n.aaaaa\n.zzzz\n.ytop\n.zaaaaa\n\x1a\n.ytop\n.zaaaaa\n",
  };
  for (const std::string& doc : docs) {
    std::size_t length = doc.find('\x1a') == std::string::npos ? doc.size() : doc.find('\x1a');
    for (std::size_t pos = 0; pos <= length; ++pos) {
      SCOPED_TRACE(testing::Message() << "from " << pos << " in " << testing::PrintToString(doc));
      Fixture down(doc);
      down.b.text_pos = pos;
      int status = status_of([&] { step_down(down.b, 'q'); });
      std::size_t choice = down_step_line(down.b.document, pos);
      EXPECT_EQ(status, choice == kNoDotLine ? 2 : -1);
      if (choice != kNoDotLine) {
        EXPECT_EQ(down.b.text_pos, choice);
      }

      Fixture up(doc);
      up.b.text_pos = pos;
      status = status_of([&] { step_up(up.b); });
      std::size_t line = up_step_line(up.b.document, pos);
      if (line == kNoDotLine) {
        EXPECT_EQ(status, 2);
      } else if (is_top_marker(up.b.document, line)) {
        EXPECT_EQ(status, 0);
      } else {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(up.b.text_pos, line + 1);
      }
    }
  }
}

TEST(Navigation, StepsFromTheQueriedStartTakeThatLineFirst) {
  // Each line is preceded, within the steps' reach, by a short line of its kind.
  const std::string doc = "\n.aaaaa\n.ya\n.ybcd\n.zx\n.zbbbbb\n";
  Fixture f(doc);
  f.b.text_pos = down_step_from(doc.find("\n.ybcd"));
  step_down(f.b, 'q');
  EXPECT_EQ(f.key().substr(0, 7), "\n.abcdq");
  f.b.text_pos = up_step_from(doc.find("\n.zbbbbb"));
  step_up(f.b);
  EXPECT_EQ(f.key().substr(0, 7), "\n.bbbbb");
}

}  // namespace
}  // namespace dotmenu
