// The terminal console's output, written to a file in place of a terminal;
// its key wait over a pipe; its redraw on a pseudo-terminal.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// Runs `body` on a terminal console that writes to a file, and returns what it wrote.
template <typename Body>
std::string output_of(Body&& body) {
  TempDir dir;
  std::string path = (dir.path() / "out").string();
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    TerminalConsole console(in, out);
    body(console);
  }
  close(in);
  close(out);
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(TerminalOutput, CharacterAcrossTheOutputLimitStaysWhole) {
  // 65,534 bytes, then a lone 0xC3 that a second 0xC3 breaks: its glyph takes
  // the output past 64 KiB, which is written out while the second 0xC3 waits
  // for the 0xA9 that makes "é" with it.
  const std::size_t before = 64 * 1024 - 2;
  std::string out = output_of([&](TerminalConsole& c) {
    c.set_utf8_text(true);
    for (std::size_t i = 0; i < before; ++i) c.put_char('x');
    for (unsigned char b : {0xC3, 0xC3, 0xA9}) c.put_char(b);
  });
  ASSERT_EQ(out.substr(0, before), std::string(before, 'x'));
  EXPECT_EQ(out.substr(before), "\xe2\x94\x9c\xc3\xa9");  // "├é"
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) read_end = fds[0], write_end = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) close(read_end), read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) close(write_end), write_end = -1;
  }
};

void on_alarm(int) {}

TEST(TerminalConsole, InterruptedWaitIsNotTheEndOfTheKeys) {
  // A signal handler installed without SA_RESTART makes poll fail with EINTR.
  struct sigaction alarm_action {};
  alarm_action.sa_handler = on_alarm;
  sigemptyset(&alarm_action.sa_mask);
  struct sigaction old {};
  sigaction(SIGALRM, &alarm_action, &old);
  Pipe keys, screen;
  TerminalConsole console(keys.read_end, screen.write_end);
  itimerval in_30ms{{0, 0}, {0, 30000}};
  setitimer(ITIMER_REAL, &in_30ms, nullptr);
  EXPECT_TRUE(console.wait_keyboard()) << "interrupted, not ended";
  EXPECT_EQ(console.poll_key(), kNoKey);
  ASSERT_EQ(write(keys.write_end, "x", 1), 1);
  EXPECT_TRUE(console.wait_keyboard());
  EXPECT_EQ(console.poll_key(), 'x') << "the keys still come after the interruption";
  keys.close_write();
  EXPECT_EQ(console.poll_key(), kNoKey);
  EXPECT_FALSE(console.wait_keyboard()) << "the real end of the input";
  sigaction(SIGALRM, &old, nullptr);
}

TEST(TerminalConsole, FailedOutputEndsTheKeyWait) {
  // Ignored as a pipeline's writer may find it; then the write fails with EPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old {};
  sigaction(SIGPIPE, &ignore, &old);
  Pipe keys, screen;
  ASSERT_EQ(write(keys.write_end, "ab", 2), 2);
  keys.close_write();
  screen.close_read();
  {
    TerminalConsole console(keys.read_end, screen.write_end);
    console.put_string("hello");
    EXPECT_FALSE(console.flush()) << "flush reports the failure and never throws";
    try {
      console.poll_key();
      ADD_FAILURE() << "the key wait went on blind";
    } catch (const OutputError& e) {
      EXPECT_EQ(e.error, EPIPE);
    }
    // More than a buffer's worth: the first write past the limit gives up at once.
    EXPECT_THROW(
        for (int i = 0; i < 200000; ++i) console.put_char('x'), OutputError);
  }
  sigaction(SIGPIPE, &old, nullptr);
}

// The terminal end (`master`) and the program's end of a pseudo-terminal.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~PseudoTerminal() {
    for (int fd : {master, slave}) {
      if (fd >= 0) close(fd);
    }
  }
  std::string read_all() const {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) return got;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
};

TEST(TerminalConsole, ContinueRedrawsTheScreenSinceTheLastClear) {
  PseudoTerminal pty;
  if (pty.slave < 0) GTEST_SKIP() << "no pseudo-terminal";
  TerminalConsole console(pty.slave, pty.slave);
  console.put_string("before the clear\n");
  console.clear_screen();
  console.set_cursor(1, 1);
  console.put_string("first\n\x01");
  EXPECT_EQ(console.poll_key(), kNoKey);  // the key wait writes the screen out
  const std::string screen = "\x1b[0m\x1b[2J\x1b[2;2Hfirst\r\n\u263A";
  EXPECT_EQ(pty.read_all(), "before the clear\r\n" + screen);

  console.put_string(" and more");
  kill(getpid(), SIGCONT);
  EXPECT_TRUE(console.wait_keyboard());
  EXPECT_EQ(pty.read_all(), " and more" + screen + " and more")
      << "pending output first, then the screen from its clear";
  termios now{};
  tcgetattr(pty.slave, &now);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u) << "raw mode again";
  console.restore();
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT}) signal(s, SIG_DFL);
}

}  // namespace
}  // namespace dotmenu
