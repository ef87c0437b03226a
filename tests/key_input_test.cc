#include "console/key_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "console/console.h"

namespace dotmenu {
namespace {

using std::chrono::milliseconds;
using Clock = KeyInput::Clock;

const Clock::time_point kStart{};

void add(KeyInput& in, const std::string& bytes) {
  ASSERT_LE(bytes.size(), in.room());
  std::memcpy(in.space(), bytes.data(), bytes.size());
  in.added(bytes.size());
}

// The Escape timing: a lone ESC waits the short delay, an introduced
// sequence the long one, both counted from the first byte; an end or a
// wait that ran out settles it at once.
TEST(KeyInput, PendingSequenceWaitsItsTimeFromItsFirstByte) {
  KeyInput in(50);
  bool extended = true;
  add(in, "\x1b");
  EXPECT_EQ(in.take(kStart, extended), kNoKey);
  EXPECT_TRUE(in.pending());
  EXPECT_EQ(in.wait_ms(kStart), 50);
  EXPECT_EQ(in.take(kStart + milliseconds(49), extended), kNoKey);
  EXPECT_EQ(in.take(kStart + milliseconds(50), extended), 0x1B);
  EXPECT_FALSE(extended);
  EXPECT_FALSE(in.pending());
  EXPECT_TRUE(in.empty());

  // ESC, then "[" 30 ms later: the long wait, still from the ESC.
  Clock::time_point t = kStart + milliseconds(1000);
  add(in, "\x1b");
  EXPECT_EQ(in.take(t, extended), kNoKey);
  add(in, "[");
  EXPECT_EQ(in.take(t + milliseconds(30), extended), kNoKey);
  EXPECT_EQ(in.wait_ms(t + milliseconds(30)), kSequenceWaitMs - 30);
  add(in, "A");
  EXPECT_EQ(in.take(t + milliseconds(40), extended), 0x1E);
  EXPECT_TRUE(extended);
}

TEST(KeyInput, RunOutWaitAndEndSettleAPendingSequence) {
  struct Case {
    bool end;  // else the wait runs out
    const char* why;
  };
  for (const Case& c : {Case{false, "the wait ran out"}, Case{true, "the input ended"}}) {
    SCOPED_TRACE(c.why);
    KeyInput in(10000);
    bool extended = false;
    in.wait_ran_out();  // nothing pending: it must not settle the next sequence
    add(in, "\x1b");
    EXPECT_EQ(in.take(kStart, extended), kNoKey);
    c.end ? in.end() : in.wait_ran_out();
    EXPECT_EQ(in.take(kStart, extended), 0x1B);
    add(in, "\x1b[");
    if (!c.end) {
      // The run-out wait was for the sequence it settled, not for this one.
      EXPECT_EQ(in.take(kStart, extended), kNoKey);
      in.wait_ran_out();
    }
    EXPECT_EQ(in.take(kStart, extended), 0xFF);
    EXPECT_TRUE(extended);
    EXPECT_TRUE(in.empty());
  }
}

// A sequence far longer than the buffer keeps only what decides it, so the
// buffer never fills and the key after it is still its own.
TEST(KeyInput, SequenceLongerThanTheBufferIsOneKey) {
  KeyInput in(50);
  bool extended = false;
  add(in, "\x1b[");
  for (int i = 0; i < 8; ++i) {
    add(in, std::string(kKeyInputWindow / 2, '1'));
    EXPECT_EQ(in.take(kStart, extended), kNoKey);
    EXPECT_GT(in.room(), kKeyInputWindow / 2);
  }
  add(in, "Ax");
  EXPECT_EQ(in.take(kStart, extended), 0xFF);
  EXPECT_TRUE(extended);
  EXPECT_EQ(in.take(kStart, extended), 'x');
  EXPECT_FALSE(extended);
  EXPECT_EQ(in.take(kStart, extended), kNoKey);
}

TEST(KeyInput, EscapeDelayFromTheEnvironmentValue) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {
      {nullptr, kEscapeDelayMs}, {"", kEscapeDelayMs},    {"0", 0},
      {"200", 200},              {"10000", 10000},         {"10001", kEscapeDelayMs},
      {"-1", kEscapeDelayMs},    {"25ms", kEscapeDelayMs}, {" 25", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(unset)" : c.text);
    EXPECT_EQ(escape_delay_ms(c.text), c.want);
  }
}

}  // namespace
}  // namespace dotmenu
