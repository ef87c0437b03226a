// The terminal console's output, written to a file in place of a terminal;
// its key wait over a pipe; its redraw on a pseudo-terminal.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/keys.h"
#include "support/binary_run.h"
#include "support/documents.h"
#include "support/pipe.h"
#include "support/sanitizers.h"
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

TEST(TerminalConsole, KeysThatHaveArrivedAreTakenWithoutAWait) {
  // The console reads only when its held bytes run low, or when the first
  // key held needs more of them: a long sequence that the first read cut
  // off must still decode at once, as if every byte had been read before.
  struct Case {
    std::string keys;
    const char* why;
  };
  const std::string osc = "\x1b]0;" + std::string(240, 't') + "\x07";
  const std::string csi = "\x1b[" + std::string(296, '1') + "~";
  const std::string unended = "\x1b]0;" + std::string(300, 'u');
  const Case cases[] = {
      {std::string(300, 'x') + osc + "k", "a control string of 245 bytes across the first read"},
      {std::string(400, 'x') + csi + "k", "a CSI of 300 bytes across the first read"},
      {std::string(350, 'x') + unended + "k", "a control string that does not end within its 256 bytes"},
      {std::string(1000, 'x') + osc + osc + "\xc3\xa9", "many reads, then two strings and a UTF-8 character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // What the decoder makes of the whole input at once.
    std::vector<int> want;
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.keys.data());
    for (std::size_t at = 0; at < c.keys.size();) {
      KeyDecode d = decode_key(bytes + at, c.keys.size() - at, true);
      want.push_back(d.key);
      at += d.used;
    }
    Pipe keys, screen;
    ASSERT_EQ(write(keys.write_end, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
    keys.close_write();
    TerminalConsole console(keys.read_end, screen.write_end);
    std::vector<int> got;
    for (int key = console.poll_key(); key != kNoKey; key = console.poll_key()) got.push_back(key);
    EXPECT_EQ(got, want) << "every key at once, none after a wait";
    EXPECT_FALSE(console.wait_keyboard()) << "and then the end";
  }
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

// The built program through pipes and files, as scripts drive it.

const std::string kClear = "\x1b[0m\x1b[2J\x1b[2;2H";
const std::string kPrompt = "\r\nplease type letter of choice, z is up \\ is help  esc is quit ?";

// A top block whose children end their codes in 0x9B and 0xFF, bytes that
// only an 8-bit terminal or a script can type.
std::string high_byte_document() {
  return crlf("\n.aaaaa\nTop\n.ytop\n.zzz\n.atop\x9b\nThe 9B child\n.yone\n.zaaaaa\n"
              ".atop\xff\nThe FF child\n.yone\n.zaaaaa\n");
}

// A screen of one text line, as the program writes it for that document.
std::string screen(const std::string& text) { return "\r\n" + kClear + "\r\r\n" + text + "\r" + kPrompt; }

TEST(TerminalProgram, EveryByteValueAndEveryCsiLengthIsAKey) {
  struct Case {
    std::string keys;
    std::string want;
    const char* why;
  };
  const std::string top = screen("Top");
  // The echo of a choice is its code page 437 glyph: 0x9B is "¢", 0xFF a no-break space.
  const std::string via_9b = top + "\u00a2" + screen("The 9B child") + "z" + top;
  const std::string via_ff = top + "\u00a0" + screen("The FF child") + "z" + top;
  const Case cases[] = {
      {"\x9bz.", via_9b, "a lone 0x9B is the key 0x9B"},
      {"\xffz.", via_ff, "a lone 0xFF is the key 0xFF"},
      {"\x1b\x9bz.", via_ff, "ESC and 0x9B: Alt with a key, 0xFF, two bytes"},
      {"\x1b[" + std::string(62, '1') + "Az.", via_ff, "a 65-byte CSI is one key, its final byte no loose key"},
      {"\x1b[" + std::string(100000, '1') + "Az.", via_ff, "a CSI of 100,000 bytes, read in many pieces"},
      {"\x1b[" + std::string(1000, '1') + "/" + std::string(1000, '2') + "Az.", via_ff,
       "a long CSI with an intermediate inside is one key however the reads cut it"},
  };
  TempDir dir;
  dir.write("high.txt", high_byte_document());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = run_dotmenu({"high.txt"}, c.keys, dir.path());
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.status, 0);
  }
}

// Runs dotmenu with standard input a pipe that stays open after `keys`
// until the program ends, and returns its exit status (-1 when it did not
// end within `limit_ms`) and how long it took.
std::pair<int, double> run_with_keys_held_open(const std::string& cwd, const std::vector<std::string>& writes,
                                               int pause_ms, int limit_ms) {
  Pipe keys;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(keys.read_end, 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(dotmenu_binary(), dotmenu_binary(), "menu.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  keys.close_read();
  auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i > 0) usleep(static_cast<useconds_t>(pause_ms) * 1000);
    if (write(keys.write_end, writes[i].data(), writes[i].size()) < 0) break;
  }
  int status = -1;
  for (auto deadline = start + std::chrono::milliseconds(limit_ms); std::chrono::steady_clock::now() < deadline;) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    usleep(2000);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return {status, seconds};
}

TEST(TerminalProgram, EscapeOnAPipeHeldOpenIsTimedAsOnATerminal) {
  TempDir dir;
  dir.write("menu.txt", high_byte_document());
  // A lone ESC that nothing follows is Escape after its delay, though the
  // writer keeps the pipe open.
  auto [status, seconds] = run_with_keys_held_open(dir.path(), {"\x1b"}, 0, 3000);
  EXPECT_EQ(status, 0);
  EXPECT_LT(seconds, 1.5) << "the end came only with the time limit";
  // ESC "[" gets the longer wait: 150 ms later the rest still makes one
  // key, 0xFF by ESC "[1;5R"; its child then waits for keys until the limit.
  auto split = run_with_keys_held_open(dir.path(), {"\x1b[", "1;5R\x1b"}, 150, 3000);
  EXPECT_EQ(split.first, 0) << "the second ESC ends it from the child's prompt";
}

// Runs `script` under /bin/sh with the built dotmenu as $0, in `cwd`.
ProcessResult run_shell(const std::string& script, const std::string& keys, const std::string& cwd) {
  return run_program("/bin/sh", {"sh", "-c", script, dotmenu_binary()}, keys, cwd);
}

TEST(TerminalProgram, FailedOutputAndClosedDescriptors) {
  // Into the child and back up, over and over: some screens' worth of output.
  std::string keys_past_a_kilobyte;
  for (int i = 0; i < 40; ++i) keys_past_a_kilobyte += "\x9bz";
  keys_past_a_kilobyte += ".";
  struct Case {
    std::string script;
    std::string keys;
    int status;
    std::string err;
    const char* why;
    bool posix_only = false;  // wine's own start takes closed descriptors for its files
  };
  const Case cases[] = {
      {"exec \"$0\" menu.txt >/dev/full", "z.", 2, "dotmenu: write error: No space left on device\n",
       "a full disk: status 2, not a silent success"},
      {"exec \"$0\" menu.txt >&-", ".", 2, "dotmenu: write error: Bad file descriptor\n",
       "a closed output is a write error, not a blind run"},
      {"exec \"$0\" menu.txt >&- 2>&-; ", ".", 2, "", "closed output and error: status 2 all the same", true},
      {"exec \"$0\" --version >/dev/full", "", 2, "dotmenu: write error: No space left on device\n",
       "the version line too"},
      {"ulimit -f 1; exec \"$0\" menu.txt >out", keys_past_a_kilobyte, 2, "dotmenu: write error: File too large\n",
       "a write past the file size limit: a write error, not death by SIGXFSZ", true},
      {"exec \"$0\" menu.txt <&- >/dev/null", "", 0, "", "a closed input is the end of the keys"},
      {"exec \"$0\" menu.txt 2>&- >/dev/null", ".", 0, "", "a closed error output changes nothing"},
  };
  TempDir dir;
  dir.write("menu.txt", high_byte_document());
  for (const Case& c : cases) {
    if (kWindowsProgram && c.posix_only) continue;
    SCOPED_TRACE(c.why);
    ProcessResult r = run_shell(c.script, c.keys, dir.path());
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// Standard output is a pipe whose reader has gone.
ProcessResult run_into_closed_pipe(const std::string& cwd, bool ignore_sigpipe) {
  Pipe err;
  pid_t pid = fork();
  if (pid == 0) {
    Pipe out;
    out.close_read();
    dup2(out.write_end, 1);
    dup2(err.write_end, 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(dotmenu_binary(), dotmenu_binary(), "menu.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  err.close_write();
  ProcessResult r;
  char buf[512];
  for (ssize_t n; (n = read(err.read_end, buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

TEST(TerminalProgram, ClosedPipeKeepsItsSignalUnlessIgnored) {
  TempDir dir;
  dir.write("menu.txt", high_byte_document());
  ProcessResult killed = run_into_closed_pipe(dir.path(), false);
  if (kWindowsProgram) {
    // Windows has no SIGPIPE: a closed pipe is a failed write like any other.
    EXPECT_EQ(killed.status, 2);
    EXPECT_EQ(killed.err, "dotmenu: write error: Broken pipe\n");
  } else {
    EXPECT_EQ(killed.status, 128 + SIGPIPE);
    EXPECT_EQ(killed.err, "");
  }
  ProcessResult ignored = run_into_closed_pipe(dir.path(), true);
  EXPECT_EQ(ignored.status, 2);
  EXPECT_EQ(ignored.err, "dotmenu: write error: Broken pipe\n");
}

// Under wine a memory limit stops wine itself long before the program: the
// Windows build is not tried with one.
#ifndef DOTMENU_WINDOWS_PROGRAM
TEST(TerminalProgram, OutOfMemoryAtStartIsReportedWhole) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no memory limit lets it start";
  TempDir dir;
  dir.write("menu.txt", high_byte_document());
  const std::string whole = screen("Top");
  // From a limit the program runs under, step down until memory is short:
  // every run before that shows the whole screen, and the first one short of
  // memory says so and nothing else. Below that the process cannot even be
  // started, which is no longer the program's doing.
  constexpr int kFromKiB = 6144;
  constexpr int kStepKiB = 8;
  int reported_at = 0;
  for (int kib = kFromKiB; kib > 0 && reported_at == 0; kib -= kStepKiB) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    ProcessResult r = run_shell("ulimit -v " + std::to_string(kib) + " && exec \"$0\" menu.txt", ".", dir.path());
    if (r.out == "not enough memory\r\n" && r.status == 2) {
      reported_at = kib;
    } else {
      ASSERT_EQ(r.out, whole);
      ASSERT_EQ(r.status, 0);
    }
    EXPECT_EQ(r.err, "");
  }
  EXPECT_GT(reported_at, 0) << "no limit gave \"not enough memory\"";
  EXPECT_LT(reported_at, kFromKiB) << "the program must run at the first limit";
  RecordProperty("not_enough_memory_at_kib", std::to_string(reported_at));
}
#endif

}  // namespace
}  // namespace dotmenu
