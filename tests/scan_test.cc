// The scans of the document look at many bytes at a time; these tests hold
// them to the plain byte-by-byte loops that define them, on many random
// documents, with end markers inside them and from every start position.
#include "browser/scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "browser/display.h"
#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "support/plain_scans.h"
#include "support/recording_console.h"
#include "support/run_browser.h"

namespace dotmenu {
namespace {

// The plain loops that define the scans are in support/plain_scans.h.

// ---- Random documents ----

// Bytes weighted towards the ones the scans look for, so that dot lines,
// choice lines, up lines, top markers and end markers all occur often.
class RandomDocuments {
 public:
  explicit RandomDocuments(unsigned seed) : rng_(seed) {}

  // A document of up to `max_length` bytes; about one in three holds end
  // markers inside it, and a few are long enough for every vector loop.
  std::string next(std::size_t max_length) {
    std::size_t length = pick(max_length + 1);
    bool inner_ends = pick(3) == 0;
    std::string doc;
    while (doc.size() < length) {
      unsigned roll = pick(100);
      if (roll < 12) {
        doc += pick(2) == 0 ? "\n." : "\r\n.";
      } else if (roll < 24) {
        doc += '\n';
      } else if (roll < 30) {
        doc += "yz"[pick(2)];
      } else if (roll < 34) {
        doc += "zz";
      } else if (roll < 36 && inner_ends) {
        doc += static_cast<char>(kEndMarker);
      } else {
        doc += "abyz.\r x"[pick(8)];
      }
    }
    doc.resize(length);
    return doc;
  }

  // Five code bytes: mostly ones that follow a "\n." in `doc`, so that
  // searches find something; else random ones, end markers among them.
  std::string code_for(const std::string& doc) {
    std::size_t at = doc.find("\n.", pick(doc.size() + 1));
    if (at != std::string::npos && pick(4) != 0) return (doc + std::string(7, '\x1a')).substr(at + 2, 5);
    std::string code;
    for (int i = 0; i < 5; ++i) code += "abyz\x1a"[pick(5)];
    return code;
  }

  unsigned pick(std::size_t n) { return static_cast<unsigned>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_)); }

 private:
  std::mt19937 rng_;
};

// What a run of one scan left behind, to compare the fast and plain runs.
struct Outcome {
  std::size_t text_pos;
  std::string search_key;
  int code_missing;
  int status;
  std::string output;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "text_pos " << o.text_pos << " code_missing " << o.code_missing << " status " << o.status
            << " output size " << o.output.size();
}

// Runs `scan` on a fresh browser over `doc`, with `code` in the search key,
// `text_pos` at `start` and `keys` for any key wait.
Outcome run_scan(const std::string& doc, const std::string& code, std::size_t start, const std::string& keys,
                 const std::function<void(Browser&)>& scan) {
  RecordingConsole console(keys);
  Browser b(console);
  b.document = make_document(doc);
  reset_search_key(b);
  std::copy(code.begin(), code.end(), b.search_key.begin() + 2);
  b.text_pos = start;
  int status = status_of([&] { scan(b); });
  return {b.text_pos, std::string(b.search_key.begin(), b.search_key.end()), b.code_missing, status, console.output};
}

std::vector<ScanWidth> widths_here() {
  std::vector<ScanWidth> widths;
  for (ScanWidth w : {ScanWidth::kByte, ScanWidth::kSse2, ScanWidth::kAvx2}) {
    if (scan_runs_here(w)) widths.push_back(w);
  }
  return widths;
}

TEST(Scan, WidestSearchRunsHere) {
  EXPECT_TRUE(scan_runs_here(widest_scan()));
  EXPECT_TRUE(scan_runs_here(ScanWidth::kByte));
#if defined(__x86_64__)
  // The browser asks the processor itself; the compiler's own answer must agree.
  EXPECT_TRUE(scan_runs_here(ScanWidth::kSse2)) << "every x86-64 processor has SSE2";
  EXPECT_EQ(scan_runs_here(ScanWidth::kAvx2), __builtin_cpu_supports("avx2") != 0);
#endif
  if (!scan_runs_here(ScanWidth::kAvx2)) {
    GTEST_SKIP() << "this processor has no AVX2: the 32-byte searches are not compared here";
  }
}

TEST(Scan, SearchesMatchPlainLoopsFromEveryPosition) {
  RandomDocuments random(1);
  for (int n = 0; n < 3000; ++n) {
    std::string text = random.next(n < 2500 ? 300 : 2000);
    DocumentBytes doc = make_document(text);
    // The openings the browser seeks, a search key that may hold end
    // markers, the widest opening compared at once (the key and the byte
    // after it), and one that is no dot line (searched a byte at a time).
    const std::string key = "\n." + random.code_for(text);
    const std::string openings[] = {"\n.", "\n.y", "\n.z", key, key + "\r", "z."};
    for (ScanWidth width : widths_here()) {
      // The position goes into the failure's own message, which is built
      // only when it fails: a trace for each of the million positions would
      // cost more than the searches.
      SCOPED_TRACE("document " + std::to_string(n) + ", width " + std::to_string(static_cast<int>(width)));
      for (std::size_t from = 0; from + 1 < doc.size(); ++from) {
        for (const std::string& opening : openings) {
          ASSERT_EQ(next_dot_line_or_end(doc, from, opening, width), plain::next_dot_line_or_end(doc, from, opening))
              << "from " << from << ", opening of " << opening.size() << " bytes";
        }
        ASSERT_EQ(next_line_feed_or_end(doc, from, width), plain::next_line_feed_or_end(doc, from)) << "from " << from;
      }
    }
  }
}

TEST(Scan, SearchesFindEachPlaceAtEveryOffsetOfALongRun) {
  // One sought place in a long run of ordinary bytes, at every offset and
  // in front of every length of tail, so that each vector loop and each
  // hand-over to a narrower loop sees it.
  struct Case {
    std::string place;
    bool dot_line;  // found by the dot-line search; else by the line-feed search
    const char* why;
  };
  const Case cases[] = {
      {"\n.", true, "a dot line"},
      {"\x1a", true, "an end marker inside the document, for the dot-line search"},
      {"\n", false, "a line feed"},
      {"\x1a", false, "an end marker inside the document, for the line-feed search"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (std::size_t at = 0; at < 300; ++at) {
      std::string text = std::string(at, 'x') + c.place + std::string(at % 70, 'x');
      DocumentBytes doc = make_document(text);
      for (ScanWidth width : widths_here()) {
        std::size_t got = c.dot_line ? next_dot_line_or_end(doc, 0, "\n.", width) : next_line_feed_or_end(doc, 0, width);
        ASSERT_EQ(got, at) << "width " << static_cast<int>(width);
      }
    }
  }
}

TEST(Scan, BrowserScansMatchPlainLoopsOnRandomDocuments) {
  struct FastAndPlain {
    const char* name;
    std::function<void(Browser&)> fast;
    std::function<void(Browser&)> reference;
  };
  const FastAndPlain scans[] = {
      {"find_block", find_block, plain::find_block},
      {"find_choice_line", find_choice_line, plain::find_choice_line},
      {"find_up_line", find_up_line, plain::find_up_line},
      {"step_down", [](Browser& b) { step_down(b, 'k'); }, [](Browser& b) { plain::step_down(b, 'k'); }},
      {"step_up", step_up, plain::step_up},
      {"show_block", show_block, plain::show_block},
  };
  RandomDocuments random(2);
  for (int n = 0; n < 4000; ++n) {
    std::string doc = random.next(n < 3500 ? 200 : 3000);
    std::string code = random.code_for(doc);
    std::size_t first_end = std::min(doc.size(), doc.find('\x1a'));
    // Any position up to the first end marker, where the steps and the display may stand.
    std::size_t start = random.pick(first_end + 1);
    // Keys for the continue prompts; they run out, which ends the program as Escape does.
    std::string keys(random.pick(4), 'x');
    for (const FastAndPlain& s : scans) {
      SCOPED_TRACE(std::string(s.name) + " on document " + std::to_string(n) + " from " + std::to_string(start));
      Outcome fast = run_scan(doc, code, start, keys, s.fast);
      Outcome reference = run_scan(doc, code, start, keys, s.reference);
      ASSERT_EQ(fast, reference);
    }
  }
}

TEST(Scan, FindBlockMatchesPlainLoopNearTheEnd) {
  // Headers cut short by the end marker, or holding it, at every length: a
  // match must lie wholly before the first end marker.
  const std::string codes[] = {"abcde", "abc\x1a\x1a", "\x1a\x1a\x1a\x1a\x1a", "abcd\x1a"};
  for (const std::string& code : codes) {
    std::string header = "\n.abcde";
    for (std::size_t cut = 0; cut <= header.size(); ++cut) {
      for (std::size_t lead = 0; lead < 70; lead += 13) {
        std::string doc = std::string(lead, 'q') + header.substr(0, cut);
        SCOPED_TRACE("cut " + std::to_string(cut) + ", lead " + std::to_string(lead) + ", code " + code);
        ASSERT_EQ(run_scan(doc, code, 0, "", find_block), run_scan(doc, code, 0, "", plain::find_block));
        std::string inner = doc + "\x1a\n.abcde";
        ASSERT_EQ(run_scan(inner, code, 0, "", find_block), run_scan(inner, code, 0, "", plain::find_block));
      }
    }
  }
}

}  // namespace
}  // namespace dotmenu
