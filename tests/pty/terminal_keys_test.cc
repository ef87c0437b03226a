// Keys as each family of terminals sends them, typed into the program's
// terminal whole, split over several writes, or in a flood, and the timing
// of a lone Escape.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// The PC key codes with the name each one's block shows on row 2.
struct CodeBlock {
  unsigned char code;
  const char* name;
};
const CodeBlock kCodeBlocks[] = {
    {0x1C, "Right"},     {0x1D, "Left"},      {0x1E, "Up"},       {0x1F, "Down"},     {0xC8, "Home"},
    {0xC9, "End"},       {0xCA, "PgUp"},      {0xCB, "PgDn"},     {0xCC, "Ctrl+Home"}, {0xCD, "Ctrl+End"},
    {0xCE, "Ins"},       {0xCF, "Del"},       {0xD0, "Ctrl+Right"}, {0xD1, "Ctrl+Left"}, {0xD2, "F1"},
    {0xD3, "F2"},        {0xD4, "F3"},        {0xD5, "F4"},       {0xD6, "F5"},       {0xD7, "F6"},
    {0xD8, "F7"},        {0xD9, "F8"},        {0xDA, "F9"},       {0xDB, "F10"},      {0x82, "e-acute"},
    {0xFF, "unknown"},
};

// A top block and, for every code above, a child whose code ends in that
// byte. Each child has the top block's stem, so a key typed in any block
// leads to the same child, and "z" leads back to the top.
std::string key_document() {
  std::string text = "\n.aaaaa\ntop\n.ytop\n.zzz\n";
  for (const CodeBlock& b : kCodeBlocks) {
    text += ".atop" + std::string(1, static_cast<char>(b.code)) + "\nkey " + b.name + "\n.ytop\n.zaaaaa\n";
  }
  return crlf(text);
}

constexpr int kTopPromptRow = 3;

// What terminals send, per family; the PC key is named by its block.
struct FamilyKey {
  const char* family;
  const char* bytes;
  const char* block;
};
const FamilyKey kFamilyKeys[] = {
    {"xterm, VTE, kitty, alacritty, iTerm2, Windows Terminal: normal mode", "\x1b[A", "Up"},
    {"xterm and kin: normal mode", "\x1b[D", "Left"},
    {"xterm and kin: normal mode", "\x1b[H", "Home"},
    {"xterm and kin: normal mode", "\x1b[F", "End"},
    {"xterm and kin: application mode", "\x1bOB", "Down"},
    {"xterm and kin: application mode", "\x1bOC", "Right"},
    {"xterm and kin: application mode", "\x1bOH", "Home"},
    {"xterm and kin: application mode", "\x1bOF", "End"},
    {"xterm and kin: modifier form", "\x1b[1;5H", "Ctrl+Home"},
    {"xterm and kin: modifier form", "\x1b[1;5F", "Ctrl+End"},
    {"xterm and kin: modifier form", "\x1b[1;5D", "Ctrl+Left"},
    {"xterm and kin: modifier form", "\x1b[1;5C", "Ctrl+Right"},
    {"xterm and kin", "\x1bOP", "F1"},
    {"xterm and kin", "\x1bOS", "F4"},
    {"xterm and kin", "\x1b[15~", "F5"},
    {"xterm and kin", "\x1b[21~", "F10"},
    {"xterm and kin", "\x1b[5~", "PgUp"},
    {"xterm and kin", "\x1b[6~", "PgDn"},
    {"xterm and kin", "\x1b[2~", "Ins"},
    {"xterm and kin", "\x1b[3~", "Del"},
    {"Linux console", "\x1b[1~", "Home"},
    {"Linux console", "\x1b[4~", "End"},
    {"Linux console", "\x1b[[A", "F1"},
    {"Linux console", "\x1b[[E", "F5"},
    {"Linux console", "\x1b[17~", "F6"},
    {"rxvt", "\x1b[7~", "Home"},
    {"rxvt", "\x1b[8~", "End"},
    {"rxvt", "\x1b[7^", "Ctrl+Home"},
    {"rxvt", "\x1b[8^", "Ctrl+End"},
    {"rxvt", "\x1bOd", "Ctrl+Left"},
    {"rxvt", "\x1bOc", "Ctrl+Right"},
    {"rxvt", "\x1b[11~", "F1"},
    {"screen and tmux", "\x1b[1~", "Home"},
    {"screen and tmux", "\x1b[4~", "End"},
    {"screen and tmux", "\x1b[1;5H", "Ctrl+Home"},
    {"screen and tmux", "\x1b[1;5D", "Ctrl+Left"},
    {"typed as UTF-8", "\xC3\xA9", "e-acute"},
    {"tmux Shift+Tab, not in the table", "\x1b[Z", "unknown"},
    {"Alt+a", "\x1b" "a", "unknown"},
    {"a cursor position report", "\x1b[12;40R", "unknown"},
    {"a colour reply", "\x1b]11;rgb:0/0/0\x07", "unknown"},
};

// How a key's bytes reach the program.
enum class Split { kWhole, kByteByByte, kAfterIntroducer };

const char* name_of(Split split) {
  switch (split) {
    case Split::kWhole:
      return "whole";
    case Split::kByteByByte:
      return "a byte per write";
    case Split::kAfterIntroducer:
      return "split after ESC and its introducer";
  }
  return "?";
}

void type_split(PtySession& s, std::string_view bytes, Split split) {
  if (split == Split::kWhole || (split == Split::kAfterIntroducer && bytes.size() < 3)) {
    s.type(bytes);
  } else if (split == Split::kByteByByte) {
    for (char c : bytes) {
      s.type(std::string_view(&c, 1));
      s.pump(5);
    }
  } else {
    s.type(bytes.substr(0, 2));
    s.pump(30);
    s.type(bytes.substr(2));
  }
}

class TerminalKeys : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    dir_.write("keys.txt", key_document());
  }
  Launch launch(std::vector<std::string> env = {}) const { return launch_in(dir_.path(), {"keys.txt"}, env); }
};

TEST_F(TerminalKeys, EveryFamilyDecodesWholeOrSplit) {
  // A generous lone-Escape delay, so that a write delayed on a busy machine
  // cannot turn the first byte of a split sequence into Escape; the default
  // delay has a test of its own below.
  PtySession& s = start(launch({"ESCDELAY=2000"}), kTopPromptRow);
  for (Split split : {Split::kWhole, Split::kByteByByte, Split::kAfterIntroducer}) {
    for (const FamilyKey& k : kFamilyKeys) {
      SCOPED_TRACE(std::string(k.family) + ": " + testing::PrintToString(std::string(k.bytes)) + ", " +
                   name_of(split));
      type_split(s, k.bytes, split);
      ASSERT_TRUE(s.wait_row(2, std::string("key ") + k.block)) << s.screen_dump();
      s.type("z");
      ASSERT_TRUE(s.wait_row(2, "top")) << s.screen_dump();
    }
  }
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(s.transcript().find("COULDN'T"), std::string::npos) << "no byte of a sequence was taken as a key";
}

TEST_F(TerminalKeys, IntroducerWaitsLongerThanALoneEscape) {
  // With the default 50 ms for a lone ESC, ESC "[" and ESC "O" keep waiting
  // 200 ms for the rest of their sequence.
  PtySession& s = start(launch(), kTopPromptRow);
  const FamilyKey keys[] = {{"", "\x1b[A", "Up"}, {"", "\x1bOP", "F1"}, {"", "\x1b[1;5H", "Ctrl+Home"}};
  for (const FamilyKey& k : keys) {
    SCOPED_TRACE(k.block);
    s.type(std::string_view(k.bytes, 2));
    s.pump(200);
    s.type(k.bytes + 2);
    ASSERT_TRUE(s.wait_row(2, std::string("key ") + k.block)) << s.screen_dump();
    s.type("z");
    ASSERT_TRUE(s.wait_row(2, "top")) << s.screen_dump();
  }
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

TEST_F(TerminalKeys, LoneEscapeEndsTheProgramAfterItsDelay) {
  struct Case {
    std::vector<std::string> env;
    int at_least_ms;  // the delay itself, less a little for clock steps
    int below_ms;     // well below the 500 ms that a started sequence gets
    const char* why;
  };
  const Case cases[] = {
      {{}, 45, 450, "50 ms by default"},
      {{"ESCDELAY=300"}, 295, 3000, "ESCDELAY in milliseconds"},
      {{"ESCDELAY=0"}, 0, 450, "0: Escape at once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch(c.env), kTopPromptRow);
    auto typed = s.type("\x1b");
    JobEvent end = s.wait_event();
    ASSERT_EQ(describe(end), "exited 0");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end.when - typed).count();
    EXPECT_GE(ms, c.at_least_ms);
    EXPECT_LT(ms, c.below_ms);
    EXPECT_EQ(s.row(kTopPromptRow), kMainPrompt) << "Escape writes nothing";
  }
}

TEST_F(TerminalKeys, FloodTypedAheadIsDecodedKeyByKey) {
  // 200 Up sequences in one write fill the console's read buffer more than
  // once, so some sequence straddles its end.
  std::string flood;
  for (int i = 0; i < 200; ++i) flood += "\x1b[A";
  const std::string garbage[] = {
      "\x1b[Z",  "\x1b[12;40R",  "\x1b[?62;22c", "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1bP1$r0m\x1b\\",
      "\x1b[200~", "\x1b[1;5:3A", std::string("\0", 1), "\xFF", "\xE2\x82\xAC", "\x1b" "a", "\x1b\x9B",
  };
  struct Case {
    std::string keys;
    const char* last_block;
    const char* why;
  };
  std::string all_garbage;
  for (const std::string& g : garbage) all_garbage += g + g;
  const Case cases[] = {
      {flood + "\x1bOP", "F1", "a flood of Up, then F1"},
      {all_garbage, "unknown", "replies, unknown sequences, NUL, 0xFF, Alt: each one 0xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch({"ESCDELAY=2000"}), kTopPromptRow);
    s.type(c.keys + ".");
    EXPECT_EQ(describe(s.wait_event()), "exited 0");
    EXPECT_EQ(s.row(2), std::string("key ") + c.last_block) << s.screen_dump();
    EXPECT_EQ(s.transcript().find("COULDN'T"), std::string::npos) << "every key found its block";
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

}  // namespace
}  // namespace dotmenu
