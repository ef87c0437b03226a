/*
 * Feeds byte strings to a Renderer in its two modes, UTF-8 and code page 437, and compares the
 * text it appends with the text expected. The table tests go through `render`, which takes a fresh
 * Renderer for every string and flushes it, so no held byte passes from one case to the next; the
 * tests of held bytes drive a Renderer by hand. The random tests start from fixed seeds, so a
 * failing input comes back on the next run. They check rules of the output, take `render` as the
 * reference for feeding in runs, or compare the output with its own input.
 */
#include "text/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/glyphs.h"
#include "support/screen_check.h"
#include "support/utf8.h"
#include "text/codec.h"

namespace dotmenu {
namespace {

// U+FFFD in UTF-8. It stands for a whole well-formed sequence that encodes a C1 control; the bytes
// of an ill-formed sequence come out as one glyph each instead.
const char kReplacement[] = "\xEF\xBF\xBD";

// Without the flush, a sequence cut short at the end of `bytes`, such as E2 86, would be missing
// from the result. The cast keeps bytes from 0x80 up from turning negative where char is signed.
std::string render(const std::string& bytes, bool utf8) {
  Renderer renderer;
  renderer.set_utf8(utf8);
  std::string out;
  for (char c : bytes) renderer.feed(static_cast<unsigned char>(c), out);
  renderer.flush(out);
  return out;
}

// Built from a count and a char, so that 0 gives a string of one NUL and not an empty one.
std::string from_byte(int b) { return std::string(1, static_cast<char>(b)); }

// The bytes in a buffer of exactly their size, so that a read past the end
// is a fault that a sanitizer build reports.
std::vector<unsigned char> exact(const std::string& s) { return {s.begin(), s.end()}; }

// A NUL in `bytes` has to be given by count, as a plain literal would end at it.
struct Case {
  std::string bytes;
  std::string want;
  const char* why;
};

TEST(Render, ControlBytesInBothModes) {
  const Case cases[] = {
      {"\n", "\r\n", "a line feed goes out as CR LF"},
      {"\r\n", "\r\r\n", "a carriage return passes, the line feed still gains one"},
      {"\r", "\r", "carriage return passes"},
      {"\b", "\b", "backspace passes"},
      {"\a", "\a", "bell passes"},
      {"\t", "\t", "tab passes"},
      {std::string(1, '\0'), " ", "NUL is a blank"},
      {"\x01", "☺", "the first glyph byte"},
      {"\x0B", "♂", "vertical tab is a glyph"},
      {"\x0C", "♀", "form feed is a glyph"},
      {"\x0E", "♫", "shift out is a glyph"},
      {"\x1A", "→", "the end marker byte is a glyph"},
      {"\x1B", "←", "ESC is a glyph"},
      {"\x1F", "▼", "the last control byte"},
      {" ", " ", "the first printable byte"},
      {"~", "~", "the last printable byte"},
      {"\x7F", "⌂", "DEL is a glyph"},
      {"\x1B[2J", "←[2J", "a clear-screen sequence in a text is only shown"},
      {"\x1B]2;pwned\a", "←]2;pwned\a", "a title-setting string is only shown"},
  };
  for (bool utf8 : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
      EXPECT_EQ(render(c.bytes, utf8), c.want);
    }
  }
  // The five bytes left out pass as controls and are in the table above. NUL is expected as a
  // blank, whatever the glyph table holds for it.
  for (int b = 0; b < 0x20; ++b) {
    if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D) continue;
    EXPECT_EQ(render(from_byte(b), true), b == 0 ? " " : kLowGlyphs[b]) << b;
  }
  // Stops before 0x7F, which is no printable byte but a glyph in both modes.
  for (int b = 0x20; b < 0x7F; ++b) {
    EXPECT_EQ(render(from_byte(b), true), from_byte(b)) << b;
    EXPECT_EQ(render(from_byte(b), false), from_byte(b)) << b;
  }
}

TEST(Render, CodePage437ModeShowsEveryHighByteAsItsGlyph) {
  // The glyph table starts at byte 0x80, so 0x82 is looked up at index 2.
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(render(from_byte(b), false), kHighGlyphs[b - 0x80]);
  }
  EXPECT_EQ(render("caf\xC3\xA9", false), "caf├⌐") << "UTF-8 is not decoded";
  EXPECT_EQ(render("\xC2\x9B", false), "┬¢") << "nor is a C1 control";
}

TEST(Render, Utf8ModePassesWellFormedSequences) {
  // The C1 CSI case splits its literal because a hex escape takes in every hex digit that follows:
  // unsplit, the "2" would become part of \x9B.
  const Case cases[] = {
      {"caf\xC3\xA9", "café", "two bytes"},
      {"\xE2\x82\xAC", "€", "three bytes"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "four bytes"},
      {"\xC2\xA0", "\xC2\xA0", "U+00A0, just above the C1 controls"},
      {"\xDF\xBF", "\xDF\xBF", "U+07FF, the last two-byte form"},
      {"\xE0\xA0\x80", "\xE0\xA0\x80", "U+0800, the shortest three-byte form"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF", "U+D7FF, just below the surrogates"},
      {"\xEE\x80\x80", "\xEE\x80\x80", "U+E000, just above the surrogates"},
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80", "U+10000, the shortest four-byte form"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "U+10FFFF, the last code point"},
      {"\xC2\x80", kReplacement, "U+0080, the first C1 control"},
      {"\xC2\x9B", kReplacement, "U+009B is CSI to a terminal"},
      {"\xC2\x9F", kReplacement, "U+009F, the last C1 control"},
      {"\xC2\x9B" "2J", std::string(kReplacement) + "2J", "a C1 CSI cannot clear the screen"},
      {"\xC3\xA9\xC3\xA9", "éé", "two sequences in a row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(render(c.bytes, true), c.want);
  }
}

TEST(Render, Utf8ModeShowsBytesOfIllFormedSequencesAsGlyphs) {
  // Held bytes come out before the byte that cut them short, and that byte is then taken afresh:
  // C3 C3 A9 gives the glyph of the first C3, then a whole e-acute. The literals are split before
  // "A" because it is a hex digit too.
  const Case cases[] = {
      {"\x82", "é", "a lone continuation byte"},
      {"\x82\n", "é\r\n", "a lone byte then a line feed"},
      {"\x9B", "¢", "a lone 0x9B never goes out raw"},
      {"\xFF", "\xC2\xA0", "0xFF can never be UTF-8"},
      {"\xC3" "A", "├A", "cut short by ASCII"},
      {"\xE2\x86x", "Γåx", "a three-byte form cut short after two"},
      {"\xF0\x9F\x98" "A", "≡ƒÿA", "a four-byte form cut short after three"},
      {"\xE2\x86\n", "Γå\r\n", "cut short by a line feed"},
      {"\xC3\x1B", "├←", "cut short by ESC, which is still a glyph"},
      {"\xC3\xC3\xA9", "├é", "cut short by a new lead byte, which starts afresh"},
      {"\xE2\x86\xE2\x86\x90", "Γå←", "a new three-byte sequence after a cut-short one"},
      {"\xC0\x80", "└Ç", "overlong NUL"},
      {"\xC1\xBF", "┴┐", "overlong two-byte form"},
      {"\xE0\x80\x80", "αÇÇ", "overlong three-byte NUL"},
      {"\xE0\x9F\xBF", "αƒ┐", "overlong U+07FF in three bytes"},
      {"\xF0\x80\x80\x80", "≡ÇÇÇ", "overlong four-byte NUL"},
      {"\xF0\x8F\xBF\xBF", "≡Å┐┐", "overlong U+FFFF in four bytes"},
      {"\xED\xA0\x80", "φáÇ", "the first surrogate"},
      {"\xED\xBF\xBF", "φ┐┐", "the last surrogate"},
      {"\xF4\x90\x80\x80", "⌠ÉÇÇ", "U+110000, past the last code point"},
      {"\xF5\x80\x80\x80", "⌡ÇÇÇ", "a lead byte that can never be valid"},
      {"\xE2\x86", "Γå", "held back at the end, flushed as glyphs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(render(c.bytes, true), c.want);
  }
}

TEST(Render, UnfinishedSequenceWaitsForFlush) {
  Renderer renderer;
  std::string out;
  renderer.feed(0xE2, out);
  renderer.feed(0x86, out);
  EXPECT_EQ(out, "") << "held back: the sequence may still complete";
  renderer.flush(out);
  EXPECT_EQ(out, "Γå");
  // The first flush must leave nothing behind, so a second adds nothing and the "a" below starts
  // clean.
  renderer.flush(out);
  EXPECT_EQ(out, "Γå") << "nothing is held twice";
  renderer.feed('a', out);
  EXPECT_EQ(out, "Γåa");
}

TEST(Render, StartsInUtf8AndSwitchingModeResolvesHeldBytes) {
  Renderer renderer;
  std::string out;
  renderer.feed(0xC3, out);
  renderer.feed(0xA9, out);
  EXPECT_EQ(out, "é") << "UTF-8 is the start value";

  out.clear();
  renderer.feed(0xC3, out);
  // The switch is given no output string, so the test looks only after the next feed: by then the
  // held C3 must have come out as its own glyph, ahead of that of A9.
  renderer.set_utf8(false);
  renderer.feed(0xA9, out);
  EXPECT_EQ(out, "├⌐") << "a sequence begun in UTF-8 cannot finish in code page 437";
}

// True when a terminal could act on nothing in `s` but CR, LF, BS, BEL and
// TAB: the screen check of the test support, and beyond it what only the
// renderer promises: no ESC at all, and a line feed only after a carriage return.
testing::AssertionResult safe_for_terminal(const std::string& s) {
  std::size_t at = find_raw_control(s);
  if (at != kScreenSafe) return testing::AssertionFailure() << "raw control at " << at;
  at = s.find('\x1B');
  if (at != std::string::npos) return testing::AssertionFailure() << "ESC at " << at;
  // The test for position 0 comes first, so that s[at - 1] is never read before the start of the
  // string; a line feed there has no carriage return and fails.
  for (at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 1)) {
    if (at == 0 || s[at - 1] != '\r') return testing::AssertionFailure() << "bare line feed at " << at;
  }
  return testing::AssertionSuccess();
}

// Random bytes with well-formed sequences mixed in, some of them cut short;
// the code points cluster around the edges (C1 controls, the two- and
// three-byte limits, the surrogates, the last plane and past it), so that every path of
// the renderer is met.
std::string random_bytes(std::mt19937& rng) {
  // Each edge is the start of 32 code points: 0x80 gives exactly the C1 controls, 0x7F0 runs to
  // 0x80F across the two-byte limit, and 0x10FFF0 runs to 0x11000F, past the last code point.
  const char32_t kEdges[] = {0x00, 0x80, 0x7F0, 0xD7F0, 0xFFF0, 0x10FFF0};
  std::string s;
  // A length to reach, not an exact one: the last sequence may run past it, and 0 gives an empty
  // string.
  std::size_t n = rng() % 48;
  while (s.size() < n) {
    if (rng() % 2 == 0) {
      s.push_back(static_cast<char>(rng() % 256));
      continue;
    }
    char32_t cp = kEdges[rng() % 6] + rng() % 32;
    std::string seq = utf8_of(cp);
    // Keeps from none to all but one of the bytes, so a one-byte sequence vanishes and a
    // three-byte one keeps 0, 1 or 2.
    if (rng() % 4 == 0) seq.resize(rng() % seq.size());
    s += seq;
  }
  return s;
}

TEST(Render, OutputIsAlwaysSafeForTheTerminal) {
  std::mt19937 rng(437);
  for (int round = 0; round < 20000; ++round) {
    std::string in = random_bytes(rng);
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::PrintToString(in));
      std::string out = render(in, utf8);
      ASSERT_TRUE(safe_for_terminal(out)) << (utf8 ? "UTF-8" : "code page 437");
    }
  }
}

TEST(Render, BytesFedInRunsShowAsFedOneByOne) {
  // The runs break anywhere: inside a UTF-8 sequence, a run of ASCII or a
  // run of controls, and between single bytes.
  std::mt19937 rng(3);
  for (int round = 0; round < 5000; ++round) {
    std::string in = random_bytes(rng);
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::PrintToString(in));
      Renderer renderer;
      renderer.set_utf8(utf8);
      std::string out;
      std::vector<unsigned char> bytes = exact(in);
      for (std::size_t i = 0; i < bytes.size();) {
        // From 0 to 11 bytes, but no more than are left. An empty run must change nothing, and the
        // loop still ends because later draws move `i` on.
        std::size_t n = std::min<std::size_t>(rng() % 12, bytes.size() - i);
        // Each run in a buffer of exactly its size.
        std::vector<unsigned char> run(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
        renderer.feed(run.data(), run.size(), out);
        i += n;
      }
      // Flushed only after the last run: a flush between runs would break up a sequence that the
      // next run completes.
      renderer.flush(out);
      ASSERT_EQ(out, render(in, utf8)) << (utf8 ? "UTF-8" : "code page 437");
    }
  }
}

TEST(Render, ShowableUtf8PassesUnchanged) {
  // With no controls, no C1 and nothing cut short, UTF-8 mode changes
  // nothing, however the sequences follow one another.
  std::mt19937 rng(850);
  for (int round = 0; round < 5000; ++round) {
    std::string in = random_bytes(rng);
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
      // The decoder gets a copy that ends where the input ends, so a sequence cut short there
      // cannot be read past its last byte.
      std::vector<unsigned char> rest = exact(in.substr(i));
      Utf8Decode d = decode_utf8(rest.data(), rest.size());
      if (d.status != Utf8Status::kWellFormed) {
        i += d.length;
        continue;
      }
      // Drops 0x00 to 0x1F and 0x7F to 0x9F. That takes out tab and carriage return too, though
      // they would pass unchanged.
      bool showable = d.cp >= 0xA0 || (d.cp >= 0x20 && d.cp < 0x7F);
      if (showable) out.append(in, i, d.length);
      i += d.length;
    }
    SCOPED_TRACE(testing::PrintToString(out));
    // Dropping pieces brings together sequences that were apart in `in`, which gives neighbours
    // the random input did not have.
    ASSERT_EQ(render(out, true), out);
  }
}

}  // namespace
}  // namespace dotmenu
