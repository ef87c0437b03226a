#include "console/keys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/sequences.h"

namespace dotmenu {
namespace {

// The PC key codes, written out here so that the test pins the exact values.
constexpr int kRight = 0x1C;
constexpr int kLeft = 0x1D;
constexpr int kUp = 0x1E;
constexpr int kDown = 0x1F;
constexpr int kHome = 0xC8;
constexpr int kEnd = 0xC9;
constexpr int kPgUp = 0xCA;
constexpr int kPgDn = 0xCB;
constexpr int kCtrlHome = 0xCC;
constexpr int kCtrlEnd = 0xCD;
constexpr int kIns = 0xCE;
constexpr int kDel = 0xCF;
constexpr int kCtrlRight = 0xD0;
constexpr int kCtrlLeft = 0xD1;
constexpr int kF1 = 0xD2, kF2 = 0xD3, kF3 = 0xD4, kF4 = 0xD5, kF5 = 0xD6;
constexpr int kF6 = 0xD7, kF7 = 0xD8, kF8 = 0xD9, kF9 = 0xDA, kF10 = 0xDB;
constexpr int kUnknown = 0xFF;

using Status = KeyDecode::Status;

// The bytes go into a buffer of exactly their size, so that a read past the
// end is a fault that a sanitizer build reports.
KeyDecode decode(std::string_view s, bool complete) {
  std::vector<unsigned char> bytes(s.begin(), s.end());
  return decode_key(bytes.data(), bytes.size(), complete);
}

// Decodes `s` as the console does once all of it has arrived and the input
// has ended: key after key until nothing is left.
std::vector<KeyDecode> decode_all(std::string_view s) {
  std::vector<KeyDecode> keys;
  while (!s.empty()) {
    KeyDecode d = decode(s, true);
    if (d.status != Status::kKey || d.used < 1 || d.used > s.size()) {
      ADD_FAILURE() << "bad step on " << testing::PrintToString(std::string(s));
      break;
    }
    keys.push_back(d);
    s.remove_prefix(d.used);
  }
  return keys;
}

bool is_string_introducer(char c) {
  return std::string_view("]P_^X").find(c) != std::string_view::npos;
}

// What terminals send for the keys of the key table, in the normal and the
// application cursor-key mode: xterm, the terminals that send as xterm does
// (VTE-kin), the Linux console, rxvt, screen and tmux. One row per distinct
// byte string; `families` names every terminal that sends it.
struct TerminalRow {
  const char* families;
  const char* mode;  // cursor-key mode: N normal, A application
  const char* key;
  const char* bytes;
  int want;
};
const TerminalRow kTerminalRows[] = {
    {"xterm VTE-kin linux rxvt screen tmux", "N", "Up", "\x1b[A", kUp},
    {"xterm VTE-kin linux rxvt screen tmux", "N", "Down", "\x1b[B", kDown},
    {"xterm VTE-kin linux rxvt screen tmux", "N", "Right", "\x1b[C", kRight},
    {"xterm VTE-kin linux rxvt screen tmux", "N", "Left", "\x1b[D", kLeft},
    {"xterm VTE-kin linux rxvt screen tmux", "A", "Up", "\x1bOA", kUp},
    {"xterm VTE-kin linux rxvt screen tmux", "A", "Down", "\x1bOB", kDown},
    {"xterm VTE-kin linux rxvt screen tmux", "A", "Right", "\x1bOC", kRight},
    {"xterm VTE-kin linux rxvt screen tmux", "A", "Left", "\x1bOD", kLeft},
    {"xterm VTE-kin", "N", "Home", "\x1b[H", kHome},
    {"xterm VTE-kin", "A", "Home", "\x1bOH", kHome},
    {"xterm VTE-kin", "N", "End", "\x1b[F", kEnd},
    {"xterm VTE-kin", "A", "End", "\x1bOF", kEnd},
    {"linux screen tmux PuTTY st", "N A", "Home", "\x1b[1~", kHome},
    {"linux screen tmux PuTTY st", "N A", "End", "\x1b[4~", kEnd},
    {"rxvt", "N A", "Home", "\x1b[7~", kHome},
    {"rxvt", "N A", "End", "\x1b[8~", kEnd},
    {"all", "N A", "PgUp", "\x1b[5~", kPgUp},
    {"all", "N A", "PgDn", "\x1b[6~", kPgDn},
    {"xterm VTE-kin screen tmux", "N A", "Ctrl+Home", "\x1b[1;5H", kCtrlHome},
    {"xterm VTE-kin screen tmux", "N A", "Ctrl+End", "\x1b[1;5F", kCtrlEnd},
    {"rxvt", "N A", "Ctrl+Home", "\x1b[7^", kCtrlHome},
    {"rxvt", "N A", "Ctrl+End", "\x1b[8^", kCtrlEnd},
    {"all", "N A", "Ins", "\x1b[2~", kIns},
    {"all", "N A", "Del", "\x1b[3~", kDel},
    {"xterm VTE-kin screen tmux", "N A", "Ctrl+Left", "\x1b[1;5D", kCtrlLeft},
    {"xterm VTE-kin screen tmux", "N A", "Ctrl+Right", "\x1b[1;5C", kCtrlRight},
    {"rxvt", "N A", "Ctrl+Left", "\x1bOd", kCtrlLeft},
    {"rxvt", "N A", "Ctrl+Right", "\x1bOc", kCtrlRight},
    {"xterm VTE-kin screen tmux", "N A", "F1", "\x1bOP", kF1},
    {"xterm VTE-kin screen tmux", "N A", "F2", "\x1bOQ", kF2},
    {"xterm VTE-kin screen tmux", "N A", "F3", "\x1bOR", kF3},
    {"xterm VTE-kin screen tmux", "N A", "F4", "\x1bOS", kF4},
    {"linux", "N A", "F1", "\x1b[[A", kF1},
    {"linux", "N A", "F2", "\x1b[[B", kF2},
    {"linux", "N A", "F3", "\x1b[[C", kF3},
    {"linux", "N A", "F4", "\x1b[[D", kF4},
    {"linux", "N A", "F5", "\x1b[[E", kF5},
    {"rxvt PuTTY xterm-r6", "N A", "F1", "\x1b[11~", kF1},
    {"rxvt PuTTY xterm-r6", "N A", "F2", "\x1b[12~", kF2},
    {"rxvt PuTTY xterm-r6", "N A", "F3", "\x1b[13~", kF3},
    {"rxvt PuTTY xterm-r6", "N A", "F4", "\x1b[14~", kF4},
    {"xterm VTE-kin rxvt screen tmux", "N A", "F5", "\x1b[15~", kF5},
    {"all", "N A", "F6", "\x1b[17~", kF6},
    {"all", "N A", "F7", "\x1b[18~", kF7},
    {"all", "N A", "F8", "\x1b[19~", kF8},
    {"all", "N A", "F9", "\x1b[20~", kF9},
    {"all", "N A", "F10", "\x1b[21~", kF10},
    {"all", "N A", "Backspace", "\x7f", 0x08},
    {"vt100 vt220", "N A", "Backspace", "\x08", 0x08},
    {"all", "N A", "Enter", "\r", 0x0D},
    {"all", "N A", "Tab", "\t", 0x09},
    {"tmux", "N A", "Shift+Tab", "\x1b[Z", kUnknown},
    {"xterm (UTF-8 locale)", "N A", "Alt+a", "\xC3\xA1", 0xA0},
    {"VTE-kin linux rxvt screen tmux", "N A", "Alt+a", "\x1b" "a", kUnknown},
    {"rxvt", "N A", "Shift+Home", "\x1b[7$", kUnknown},
    {"rxvt", "N A", "Shift+End", "\x1b[8$", kUnknown},
    {"rxvt", "N A", "Shift+Del", "\x1b[3$", kUnknown},
    {"rxvt", "N A", "Shift+Left", "\x1b[d", kUnknown},
    {"rxvt", "N A", "Shift+Right", "\x1b[c", kUnknown},
    {"rxvt", "N A", "Ctrl+Up", "\x1bOa", kUnknown},
    {"rxvt", "N A", "Ctrl+Down", "\x1bOb", kUnknown},
    {"all, ISIG off", "N A", "Ctrl+C", "\x03", 0x03},
    {"all, ISIG off", "N A", "Ctrl+Z", "\x1a", 0x1A},
};

// Modified keys: only Ctrl alone on Home, End, Left and Right has a PC code.
struct Case {
  std::string bytes;
  int want;
  const char* why;
};
const Case kModifierCases[] = {
    {"\x1b[1;5H", kCtrlHome, "Ctrl+Home"},
    {"\x1b[1;5F", kCtrlEnd, "Ctrl+End"},
    {"\x1b[1;5D", kCtrlLeft, "Ctrl+Left"},
    {"\x1b[1;5C", kCtrlRight, "Ctrl+Right"},
    {"\x1b[1;5~", kCtrlHome, "Ctrl+Home, tilde form 1"},
    {"\x1b[7;5~", kCtrlHome, "Ctrl+Home, tilde form 7"},
    {"\x1b[4;5~", kCtrlEnd, "Ctrl+End, tilde form 4"},
    {"\x1b[8;5~", kCtrlEnd, "Ctrl+End, tilde form 8"},
    {"\x1b[1^", kCtrlHome, "rxvt Ctrl on tilde key 1"},
    {"\x1b[4^", kCtrlEnd, "rxvt Ctrl on tilde key 4"},
    {"\x1b[1;1A", kUp, "modifier 1 is the plain key"},
    {"\x1b[1;1H", kHome, "modifier 1 on Home"},
    {"\x1b[15;1~", kF5, "modifier 1 on a tilde key"},
    {"\x1b[1A", kUp, "a first parameter of 1 alone"},
    {"\x1b[1;2A", kUnknown, "Shift+Up"},
    {"\x1b[1;5A", kUnknown, "Ctrl+Up has no PC code"},
    {"\x1b[1;3C", kUnknown, "Alt+Right"},
    {"\x1b[1;6H", kUnknown, "Ctrl+Shift+Home"},
    {"\x1b[1;7F", kUnknown, "Ctrl+Alt+End"},
    {"\x1b[1;13D", kUnknown, "Ctrl+Meta+Left"},
    {"\x1b[1;9C", kUnknown, "Meta+Right"},
    {"\x1b[1;5P", kUnknown, "Ctrl+F1"},
    {"\x1b[1;1P", kUnknown, "F1 comes as CSI only with a modifier"},
    {"\x1b[1;2S", kUnknown, "Shift+F4"},
    {"\x1b[15;2~", kUnknown, "Shift+F5"},
    {"\x1b[21;5~", kUnknown, "Ctrl+F10"},
    {"\x1b[5;5~", kUnknown, "Ctrl+PgUp"},
    {"\x1b[6;5~", kUnknown, "Ctrl+PgDn"},
    {"\x1b[2;5~", kUnknown, "Ctrl+Ins"},
    {"\x1b[3;5~", kUnknown, "Ctrl+Del"},
    {"\x1b[3;2~", kUnknown, "Shift+Del"},
    {"\x1b[5^", kUnknown, "rxvt Ctrl+PgUp"},
    {"\x1b[11^", kUnknown, "rxvt Ctrl+F1"},
    {"\x1b[7@", kUnknown, "rxvt Ctrl+Shift+Home"},
    {"\x1b[1;0H", kUnknown, "modifier 0 is no modifier value"},
    {"\x1b[1;H", kUnknown, "an empty modifier"},
    {"\x1b[2H", kUnknown, "a first parameter other than 1 on a letter key"},
    {"\x1b[1;5;1H", kUnknown, "a third parameter"},
    {"\x1b[1:5H", kUnknown, "a sub-parameter"},
    {"\x1b[?1;5H", kUnknown, "a private marker"},
    {"\x1b[1;5 H", kUnknown, "an intermediate byte"},
    {"\x1b[99999999999999999999;5~", kUnknown, "a huge number"},
};

// Terminal replies and other sequences that are not keys: each is one 0xFF
// that takes the whole sequence.
const char* const kNotKeys[] = {
    "\x1b[12;40R",                     // cursor position report
    "\x1b[1;1R",                       // cursor position report, as tmux relays it; not F3
    "\x1b[1;5R",                       // cursor position report; or Ctrl+F3, also no key
    "\x1b[?62;22c",                    // primary device attributes
    "\x1b[>41;354;0c",                 // secondary device attributes
    "\x1b[200~",                       // bracketed paste start
    "\x1b[201~",                       // bracketed paste end
    "\x1b[?2004;1$y",                  // DEC private mode report
    "\x1b[4;1$y",                      // ANSI mode report: "$" after digits and ";"
    "\x1b[I",                          // focus in
    "\x1b[O",                          // focus out
    "\x1b[<0;10;5M",                   // SGR mouse report
    "\x1b[97;5u",                      // a key in the CSI u form
    "\x1b[1;5:3A",                     // a key with an event type
    "\x1b[23~",                        // F11
    "\x1b[24~",                        // F12
    "\x1b[16~",                        // no key is 16
    "\x1b[E",                          // keypad 5
    "\x1b[G",                          // keypad 5, another form
    "\x1b[a",                          // rxvt Shift+Up
    "\x1b[11$",                        // rxvt Shift+F1
    "\x1b[[F",                         // past the Linux console's F5
    "\x1bOM",                          // keypad Enter
    "\x1bOx",                          // keypad 8
    "\x1bO ",                          // SS3 with a blank
    "\x1b]11;rgb:0/0/0\x07",           // OSC colour reply ended by BEL
    "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC colour reply ended by ST
    "\x1b]0;\xC3\xA9t\xC3\xA9\x07",    // OSC with UTF-8 in it
    "\x1bP1$r0m\x1b\\",                // DCS status report
    "\x1bP>|xterm(388)\x1b\\",         // DCS terminal version
    "\x1b_Gi=1;OK\x1b\\",              // APC graphics reply
    "\x1b^private\x1b\\",              // PM
    "\x1bXstring\x07",                 // SOS
    "\x1b]\x07",                       // an empty OSC
};

TEST(Keys, EveryTerminalRowGivesItsPcKey) {
  for (const TerminalRow& r : kTerminalRows) {
    SCOPED_TRACE(std::string(r.families) + " / " + r.mode + " / " + r.key);
    std::string_view bytes = r.bytes;
    for (bool complete : {false, true}) {
      KeyDecode d = decode(bytes, complete);
      ASSERT_EQ(d.status, Status::kKey);
      EXPECT_EQ(d.key, r.want);
      EXPECT_EQ(d.used, bytes.size());
      EXPECT_EQ(d.extended, bytes[0] == '\x1b') << "sequences are extended, typed bytes are not";
    }
  }
}

TEST(Keys, ModifiersParsedGenerically) {
  for (const Case& c : kModifierCases) {
    SCOPED_TRACE(c.why);
    KeyDecode d = decode(c.bytes + "x", false);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, c.want);
    EXPECT_EQ(d.used, c.bytes.size()) << "the whole sequence, no more";
    EXPECT_TRUE(d.extended);
  }
}

TEST(Keys, RepliesAndUnknownSequencesAreTakenWhole) {
  for (std::string_view seq : kNotKeys) {
    SCOPED_TRACE(testing::PrintToString(std::string(seq)));
    std::string buffer = std::string(seq) + "x";
    KeyDecode d = decode(buffer, false);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, kUnknown);
    EXPECT_EQ(d.used, seq.size());
    EXPECT_TRUE(d.extended);
    KeyDecode next = decode(std::string_view(buffer).substr(d.used), false);
    EXPECT_EQ(next.key, 'x') << "the byte after it is a key of its own";
    EXPECT_EQ(next.used, 1u);
  }
}

// Every proper prefix of a sequence must wait for more: this is what lets a
// sequence arrive split over several reads. When the wait runs out, the
// prefix is Escape (a lone ESC) or one 0xFF.
TEST(Keys, EveryProperPrefixWaitsAndResolvesWhenComplete) {
  std::vector<std::string> sequences;
  for (const TerminalRow& r : kTerminalRows) sequences.push_back(r.bytes);
  for (const Case& c : kModifierCases) sequences.push_back(c.bytes);
  for (const char* s : kNotKeys) sequences.push_back(s);
  sequences.push_back("\x1b\xC3\xA1");          // tmux glued Escape to a typed "á"
  sequences.push_back("\x1b\xF0\x9F\x98\x80");  // Alt with a four-byte character
  sequences.push_back("\xF0\x9F\x98\x80");
  for (const std::string& seq : sequences) {
    for (std::size_t len = 1; len < seq.size(); ++len) {
      std::string_view prefix = std::string_view(seq).substr(0, len);
      SCOPED_TRACE(testing::PrintToString(std::string(prefix)));
      KeyDecode wait = decode(prefix, false);
      ASSERT_EQ(wait.status, Status::kNeedMore);
      EXPECT_EQ(wait.sequence_started, prefix != "\x1b") << "only a lone ESC gets the short wait";
      EXPECT_EQ(wait.keep, len);

      KeyDecode done = decode(prefix, true);
      ASSERT_EQ(done.status, Status::kKey);
      if (prefix == "\x1b") {
        EXPECT_EQ(done.key, kKeyEscape);
        EXPECT_EQ(done.used, 1u);
        EXPECT_FALSE(done.extended);
      } else if (prefix[0] != '\x1b') {
        EXPECT_EQ(done.key, static_cast<unsigned char>(prefix[0])) << "a cut-short character is its first byte";
        EXPECT_EQ(done.used, 1u);
        EXPECT_FALSE(done.extended);
      } else {
        EXPECT_EQ(done.key, kUnknown);
        // An unended string takes only its ESC and introducer; ESC and a
        // character cut short is Alt with its first byte.
        bool two = is_string_introducer(prefix[1]) || static_cast<unsigned char>(prefix[1]) >= 0x80;
        EXPECT_EQ(done.used, two ? 2u : len);
        EXPECT_TRUE(done.extended);
      }
    }
  }
}

TEST(Keys, LoneEscapeAndEscapeEscape) {
  KeyDecode wait = decode("\x1b", false);
  EXPECT_EQ(wait.status, Status::kNeedMore);
  EXPECT_FALSE(wait.sequence_started) << "a lone ESC gets the short wait";

  std::vector<KeyDecode> keys = decode_all("\x1b\x1b[A\x1b\x1b");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].key, kKeyEscape);
  EXPECT_EQ(keys[0].used, 1u) << "the second ESC starts the next key";
  EXPECT_FALSE(keys[0].extended);
  EXPECT_EQ(keys[1].key, kUp);
  EXPECT_EQ(keys[2].key, kKeyEscape);
  EXPECT_EQ(keys[3].key, kKeyEscape) << "an ESC at the end of input is Escape";
  EXPECT_EQ(decode("\x1b\x1b", false).status, Status::kKey) << "ESC ESC needs no wait";
}

TEST(Keys, AltWithAKeyIsOneUnknownKey) {
  struct AltCase {
    std::string bytes;
    std::size_t used;
    const char* why;
  };
  const AltCase cases[] = {
      {"\x1b" "a", 2, "Alt+a"},
      {"\x1b" "A", 2, "Alt+Shift+a"},
      {"\x1b" " ", 2, "Alt+Space"},
      {"\x1b" "\\", 2, "a stray string terminator"},
      {"\x1b" "~", 2, "the last printable byte"},
      {"\x1b\x01", 2, "Alt+Ctrl+A"},
      {"\x1b\r", 2, "Alt+Enter"},
      {"\x1b\x7f", 2, "Alt+Backspace"},
      {std::string("\x1b\0", 2), 2, "Alt+Ctrl+Space"},
      {"\x1b\xC3\xA1", 3, "Escape glued to a typed UTF-8 character"},
      {"\x1b\xE2\x86\x90", 4, "Alt with a three-byte character"},
      {"\x1b\x80", 2, "ESC and a byte that cannot start a character"},
      {"\x1b\xC3" "A", 2, "ESC and a character cut short: the breaking byte is next"},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(c.why);
    KeyDecode d = decode(c.bytes, false);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, kUnknown);
    EXPECT_EQ(d.used, c.used);
    EXPECT_TRUE(d.extended);
  }
}

TEST(Keys, SequencesCutShort) {
  struct CutCase {
    std::string bytes;
    bool complete;
    std::size_t used;
    const char* why;
  };
  const CutCase cases[] = {
      {"\x1b[1;\x1b[A", false, 4, "cut short by another ESC"},
      {"\x1b[\x1b", false, 2, "an introducer cut short by ESC"},
      {"\x1b[1\x01", false, 3, "a control byte cannot be inside a CSI"},
      {"\x1b[1\x7f", false, 3, "nor can DEL"},
      {"\x1b[\xC3\xA9", false, 2, "nor a byte above 0x7F"},
      {"\x1b[!1", false, 3, "a parameter byte after an intermediate"},
      {"\x1b[[\x1b", false, 3, "a Linux function key cut short"},
      {"\x1bO\x1b", false, 2, "SS3 cut short by ESC"},
      {"\x1bO\n", false, 2, "SS3 cut short by a control byte"},
      {"\x1bO\xC3\xA9", false, 2, "SS3 cut short by a typed character"},
      {"\x1b]0;title\x1b[A", false, 9, "an OSC cut short by an ESC that is no terminator"},
      {"\x1b]0;title\x1b", true, 2, "an OSC that never ends takes only ESC ]"},
      {"\x1b[12;4", true, 6, "a CSI at the end of input takes all"},
      {"\x1b[?2004;1$", true, 10, "a reply at the end of input"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.why);
    KeyDecode d = decode(c.bytes, c.complete);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, kUnknown);
    EXPECT_EQ(d.used, c.used);
  }
  std::vector<KeyDecode> keys = decode_all("\x1b[1;\x1b[A");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].key, kUp) << "the ESC that cut it short starts the next key";
}

TEST(Keys, LengthLimits) {
  struct LimitCase {
    std::string bytes;
    Status status;
    std::size_t used;  // for kKey
    const char* why;
  };
  const std::string csi = "\x1b[";
  const std::string osc = "\x1b]";
  const LimitCase cases[] = {
      {csi + std::string(61, '1'), Status::kNeedMore, 0, "63 bytes of CSI may still end"},
      {csi + std::string(61, '1') + "~", Status::kKey, 64, "a 64-byte CSI is taken whole"},
      {csi + std::string(62, '1'), Status::kNeedMore, 0, "64 bytes with no final byte: it reads on"},
      {csi + std::string(62, '1') + "~", Status::kKey, 65, "a 65-byte CSI is taken whole too"},
      {csi + std::string(5000, '1') + " ~", Status::kKey, 5004, "so is one of 5,004 bytes"},
      {csi + "1/1~", Status::kKey, 4, "a short CSI is cut short by a parameter after an intermediate"},
      {csi + std::string(100, '1') + "/1" + std::string(100, '2') + "~", Status::kKey, 205,
       "past 64 bytes parameters and intermediates alike run on, so that dropping bytes cannot change it"},
      {osc + std::string(253, 'a'), Status::kNeedMore, 0, "255 bytes of OSC may still end"},
      {osc + std::string(253, 'a') + "\x07", Status::kKey, 256, "ends by BEL at byte 256"},
      {osc + std::string(252, 'a') + "\x1b\\", Status::kKey, 256, "ends by ST at byte 256"},
      {osc + std::string(252, 'a') + "\x1b", Status::kNeedMore, 0, "ST may still end at 256"},
      {osc + std::string(254, 'a'), Status::kKey, 2, "256 bytes without an end"},
      {osc + std::string(254, 'a') + "\x07", Status::kKey, 2, "BEL at byte 257 is too late"},
      {osc + std::string(253, 'a') + "\x1b\\", Status::kKey, 2, "ST at bytes 256-257 is too late"},
      {"\x1bP" + std::string(300, 'a'), Status::kKey, 2, "a long DCS"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.why);
    KeyDecode d = decode(c.bytes, false);
    ASSERT_EQ(d.status, c.status);
    if (c.status == Status::kKey) {
      EXPECT_EQ(d.key, kUnknown);
      EXPECT_EQ(d.used, c.used);
    } else {
      EXPECT_TRUE(d.sequence_started);
    }
  }
}

TEST(Keys, TypedUtf8CharacterIsOneKey) {
  struct CharCase {
    std::string bytes;
    int want;
    bool extended;
    const char* why;
  };
  const CharCase cases[] = {
      {"\xC3\xA9", 0x82, false, "é"},
      {"\xC3\x87", 0x80, false, "Ç, the first high byte"},
      {"\xC2\xA2", 0x9B, false, "¢ is 0x9B"},
      {"\xC3\xBF", 0x98, false, "ÿ"},
      {"\xE2\x96\xA0", 0xFE, false, "■, a three-byte character"},
      {"\xC2\xA0", 0xFF, false, "no-break space is code page 437's 0xFF, not an unknown key"},
      {"\xE2\x86\x90", kUnknown, true, "← is no Escape"},
      {"\xE2\x82\xAC", kUnknown, true, "€ is not on code page 437"},
      {"\xE2\x98\xBA", kUnknown, true, "☺ only has a low byte"},
      {"\xC2\x80", kUnknown, true, "U+0080"},
      {"\xF0\x9F\x98\x80", kUnknown, true, "a four-byte character"},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.why);
    KeyDecode d = decode(c.bytes + "x", false);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, c.want);
    EXPECT_EQ(d.used, c.bytes.size());
    EXPECT_EQ(d.extended, c.extended);
  }
}

// A byte above 0x7F that begins no well-formed character is a key of its
// own value, not echoed as nothing, and the next byte is decoded afresh: so
// an 8-bit terminal or a script can type every code byte.
TEST(Keys, HighByteOfNoCharacterIsItsOwnKey) {
  struct ByteCase {
    std::string bytes;
    std::vector<int> keys;
    const char* why;
  };
  const ByteCase cases[] = {
      {"\x9B" "z", {0x9B, 'z'}, "a lone byte; the next is a key of its own"},
      {"\xE2\x86" "A", {0xE2, 0x86, 'A'}, "cut short: the valid prefix is kept, a key a byte"},
      {"\xC3\xC3\xA9", {0xC3, 0x82}, "cut short by the lead byte of the next character"},
      {"\xC0\x80", {0xC0, 0x80}, "overlong"},
      {"\xED\xA0\x80", {0xED, 0xA0, 0x80}, "a surrogate"},
      {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}, "past U+10FFFF"},
      {"\xFF\xFE", {0xFF, 0xFE}, "bytes that begin nothing"},
      {"\xC3", {0xC3}, "a lead byte at the end of the input"},
      {"\xC3\x1b[A", {0xC3, kUp}, "a lead byte cut short by a sequence"},
      {"\x1b\x9B" "z", {kUnknown, 'z'}, "ESC and such a byte is Alt with a key, two bytes"},
      {"\x1b\xE2\x86" "z", {kUnknown, 0x86, 'z'}, "ESC and a cut-short character"},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<int> keys;
    std::size_t at = 0;
    for (const KeyDecode& k : decode_all(c.bytes)) {
      keys.push_back(k.key);
      EXPECT_EQ(k.extended, c.bytes[at] == '\x1b') << "only sequences are echoed as nothing";
      at += k.used;
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(Keys, HighBytesAlone) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    std::string s(1, static_cast<char>(b));
    bool lead = b >= 0xC2 && b <= 0xF4;
    KeyDecode wait = decode(s, false);
    EXPECT_EQ(wait.status, lead ? Status::kNeedMore : Status::kKey);
    EXPECT_EQ(wait.sequence_started, lead) << "the rest of a character gets the longer wait";
    for (bool complete : {false, true}) {
      KeyDecode done = decode(s + "x", complete);
      EXPECT_EQ(done.key, b);
      EXPECT_EQ(done.used, 1u);
      EXPECT_FALSE(done.extended);
    }
  }
}

TEST(Keys, PlainBytes) {
  for (int b = 0x01; b <= 0x7F; ++b) {
    if (b == kEscapeByte) continue;
    SCOPED_TRACE(b);
    KeyDecode d = decode(std::string(1, static_cast<char>(b)) + "x", false);
    ASSERT_EQ(d.status, Status::kKey);
    EXPECT_EQ(d.key, b == 0x7F ? 0x08 : b);
    EXPECT_EQ(d.used, 1u);
    EXPECT_FALSE(d.extended);
  }
  KeyDecode nul = decode(std::string_view("\0", 1), false);
  EXPECT_EQ(nul.key, kUnknown) << "0 would mean no key";
  EXPECT_EQ(nul.used, 1u);
  EXPECT_TRUE(nul.extended);
}

TEST(Keys, FloodOfUpSequences) {
  std::string buffer;
  for (int i = 0; i < 200; ++i) buffer += "\x1b[A";
  std::string_view rest = buffer;
  int count = 0;
  while (!rest.empty()) {
    KeyDecode d = decode(rest, false);
    ASSERT_EQ(d.status, Status::kKey);
    ASSERT_EQ(d.key, kUp);
    ASSERT_EQ(d.used, 3u);
    rest.remove_prefix(d.used);
    ++count;
  }
  EXPECT_EQ(count, 200);
}

// Random input drawn mostly from the bytes that sequences are made of
// (ESC thrice, so that sequences start often), NUL and pieces of UTF-8.
std::string random_input(std::mt19937& rng, std::size_t max_len) {
  using namespace std::string_literals;
  static const std::string kAlphabet =
      "\x1b\x1b\x1b[[O];P^_X$~\\\x07\x01\x7f;;1125A@dc \0\xC3\xA9\xE2\x86\x90\xF0\x9F\x80"s;
  std::string s;
  std::size_t n = 1 + rng() % max_len;
  for (std::size_t i = 0; i < n; ++i) {
    bool any_byte = rng() % 8 == 0;
    s.push_back(any_byte ? static_cast<char>(rng() % 256) : kAlphabet[rng() % kAlphabet.size()]);
  }
  return s;
}

TEST(Keys, AnyInputIsConsumedKeyByKey) {
  std::mt19937 rng(0x1E);
  for (int round = 0; round < 20000; ++round) {
    std::string in = random_input(rng, 300);
    SCOPED_TRACE(testing::PrintToString(in));
    std::string_view rest = in;
    while (!rest.empty()) {
      KeyDecode wait = decode(rest, false);
      if (wait.status == Status::kNeedMore) {
        ASSERT_LT(rest.size(), kMaxControlString) << "a full buffer must never stall";
      }
      KeyDecode d = decode(rest, true);
      ASSERT_EQ(d.status, Status::kKey);
      ASSERT_GE(d.used, 1u);
      ASSERT_LE(d.used, rest.size());
      ASSERT_GE(d.key, 1);
      ASSERT_LE(d.key, 255);
      if (wait.status == Status::kKey) {
        ASSERT_EQ(wait.key, d.key) << "the end of input only settles what was waiting";
        ASSERT_EQ(wait.used, d.used);
      }
      rest.remove_prefix(d.used);
    }
  }
}

// The console keeps only `keep` bytes of an unfinished sequence, so that a
// CSI of any length fits its window. Whatever the reads, the keys must be
// those of the whole input, and what is kept stays small.
TEST(Keys, LongSequenceKeptShortDecodesAsWhole) {
  const std::string csi = "\x1b[";
  const std::string inputs[] = {
      csi + std::string(62, '1') + "Ax",
      csi + std::string(1000, '1') + "~x",
      csi + std::string(500, '1') + " " + std::string(500, '!') + "qx",
      // Where the dropped bytes held the ";", what is kept is digits only:
      // the "$" after them must not end the sequence as rxvt's Shift keys do.
      csi + std::string(62, '1') + ";1$yx",
      csi + std::string(300, '1') + "\x01x",  // cut short by a control byte
  };
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in.size());
    std::vector<KeyDecode> whole = decode_all(in);
    for (std::size_t chunk : {1, 7, 64, 100}) {
      SCOPED_TRACE(chunk);
      std::vector<int> keys;
      std::string buffer;
      for (std::size_t at = 0; at < in.size(); at += chunk) {
        buffer += in.substr(at, chunk);
        bool ended = at + chunk >= in.size();
        while (!buffer.empty()) {
          KeyDecode d = decode(buffer, ended);
          if (d.status == Status::kNeedMore) {
            ASSERT_LE(d.keep, buffer.size());
            buffer.resize(d.keep);
            ASSERT_LE(buffer.size(), kMaxControlString);
            break;
          }
          keys.push_back(d.key);
          buffer.erase(0, d.used);
        }
      }
      std::vector<int> want;
      for (const KeyDecode& k : whole) want.push_back(k.key);
      EXPECT_EQ(keys, want);
    }
  }
}

TEST(Keys, SplitsOverReadsChangeNothing) {
  // The keys must not depend on how the bytes were cut into reads: waiting
  // for more on a prefix, then deciding on the longer buffer, must give what
  // deciding on all of it at once gives.
  std::mt19937 rng(0x1F);
  for (int round = 0; round < 5000; ++round) {
    std::string in = random_input(rng, 80);
    SCOPED_TRACE(testing::PrintToString(in));
    std::vector<KeyDecode> whole = decode_all(in);

    std::vector<KeyDecode> split;
    std::string buffer;
    for (std::size_t at = 0; at < in.size();) {
      std::size_t chunk = 1 + rng() % 6;
      buffer += in.substr(at, chunk);
      at += chunk;
      bool ended = at >= in.size();
      while (!buffer.empty()) {
        KeyDecode d = decode(buffer, ended);
        if (d.status == Status::kNeedMore) break;
        split.push_back(d);
        buffer.erase(0, d.used);
      }
    }
    ASSERT_EQ(split.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      ASSERT_EQ(split[i].key, whole[i].key) << "key " << i;
      ASSERT_EQ(split[i].used, whole[i].used) << "key " << i;
    }
  }
}

}  // namespace
}  // namespace dotmenu
