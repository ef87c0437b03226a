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

// The down step takes the choice line's stem, the letter in place of the
// byte after the stem, and the byte after that as the carried byte; the up
// step takes the up line's five code bytes and the byte after them. Both
// scan from a few bytes before `text_pos`.
TEST(Navigation, Steps) {
  constexpr int kUp = -1;  // `letter` of an up step
  struct Case {
    std::string doc;
    std::size_t from;       // `text_pos` before the step
    int letter;             // the down step's letter, or kUp
    std::string want_key;   // all eight bytes of the search key afterwards
    std::size_t want_pos;   // `text_pos` afterwards, when the step returns
    int want_status;        // -1: the step returns
    const char* why;
  };
  const std::string w = worked_example();
  const std::string bare_lf = "\n.aaaaa\ntext\n.ytop\n.zzz\n.atopb\nb\n.ytwo\n.zaaaaa\n.atopc\n";
  const std::string near_start = "\n.yabc\n.yxyz\n.zaaaaa\n";
  // How far back each step starts: the line whose line feed is at byte 1 is
  // met from bytes 5 (up) and 7 (down), not from one byte further.
  const std::string reach_up = "x\n.zabcde\n.zfghij\n";
  const std::string reach_down = "x\n.yabc\n.ydef\n.z";
  const std::size_t second_up = w.find("\n.zaaaaa", w.find("\n.ytwo")) + 1;
  const Case cases[] = {
      {w, w.find("\n.ytop"), 'b', "\n.atopb\n", w.find("\n.ytop"), -1,
       "down from where the display leaves it: stem, letter, the choice line's own line feed"},
      {w, w.find("\n.ytwo"), kUp, "\n.aaaaa\r", second_up, -1,
       "up: the up line's code and its carriage return; text_pos on the up line's dot"},
      {w, second_up, kUp, "\n.aaaaa\r", second_up, -1, "up from an up line's dot finds that line again"},
      {w, w.find("\n.ytop"), kUp, "\n.aaaaaa", 0, 0, "up at the top marker ends, the key unchanged"},
      {bare_lf, bare_lf.find("\n.ytop"), 'b', "\n.atopb.", bare_lf.find("\n.ytop"), -1,
       "bare line feeds: the carried byte is the next line's first byte"},
      {bare_lf, bare_lf.find("\n.ytwo"), kUp, "\n.aaaaa\n", bare_lf.find("\n.zaaaaa") + 1, -1,
       "bare line feeds: up carries the line feed"},
      // The choice line at byte 0 has no line feed before it that the
      // one-byte look-ahead can see; the next one is found although the step
      // would start before byte 0.
      {near_start, 3, 'q', "\n.axyzq.", 6, -1, "a down step near byte 0 starts at byte 0"},
      {near_start, 2, kUp, "\n.aaaaa\n", 13, -1, "an up step near byte 0 starts at byte 0"},
      {reach_up, 5, kUp, "\n.abcde\n", 2, -1, "the up step starts five bytes back"},
      {reach_up, 6, kUp, "\n.fghij\n", 10, -1, "... and not six"},
      {reach_down, 7, 'q', "\n.aabcq.", 1, -1, "the down step starts seven bytes back"},
      {reach_down, 8, 'q', "\n.adefq.", 7, -1, "... and not eight"},
      {w, w.find("\n.ytop"), 0x37, "\n.atop7\n", w.find("\n.ytop"), -1, "a digit serves as the letter"},
      {w, w.find("\n.ytop"), 0xCB, "\n.atop\xcb\n", w.find("\n.ytop"), -1, "so does a byte above 0x7F"},
      {w, w.find("\n.ytop"), 0x1A, "\n.atop\x1a\n", w.find("\n.ytop"), -1, "and the end marker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Fixture f(c.doc);
    f.b.text_pos = c.from;
    int status = status_of([&] {
      if (c.letter == kUp) {
        step_up(f.b);
      } else {
        step_down(f.b, static_cast<unsigned char>(c.letter));
      }
    });
    EXPECT_EQ(status, c.want_status);
    EXPECT_EQ(f.key(), c.want_key);
    EXPECT_EQ(f.console.output, "");
    if (c.want_status == -1) {
      EXPECT_EQ(f.b.text_pos, c.want_pos);
    }
  }
}

TEST(Navigation, DownStepLeadsToTheChild) {
  std::string doc = worked_example();
  Fixture f(doc);
  f.b.text_pos = doc.find("\n.ytop");
  step_down(f.b, 'b');
  find_block(f.b);
  EXPECT_EQ(f.b.code_missing, 0);
  EXPECT_EQ(f.b.text_pos, doc.find("\n.atopb"));
}

TEST(Navigation, WorkedExampleFindsTopBlockThroughLineOneEnd) {
  Fixture f(worked_example());
  find_block(f.b);
  EXPECT_EQ(f.b.code_missing, 0);
  EXPECT_EQ(f.b.text_pos, 1u);  // the line feed that ends the empty first line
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
