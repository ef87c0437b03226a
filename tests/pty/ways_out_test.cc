// Every way out of the program leaves the terminal's modes as they were
// found, read with tcgetattr from outside; a stop and go brings back raw
// mode and the screen; a closed terminal ends the program; an idle program
// uses no CPU.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

constexpr int kPromptRow = 5;  // of the worked example's top block

// The program really is in raw mode: otherwise an unchanged terminal after
// the end proves nothing.
void expect_raw(const termios& t) {
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << modes_text(t);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u) << modes_text(t);
}

class WaysOut : public testing::Test {
 protected:
  void SetUp() override {
    dir_.write("menu.txt", worked_example());
    // "z" in the top block finds no up line: a fatal error.
    dir_.write("noup.txt", crlf("\n.aaaaa\ntext\n.ytop\n"));
  }
  Launch launch(const char* doc = "menu.txt") const { return launch_in(dir_.path(), {doc}); }

  TempDir dir_;
};

TEST_F(WaysOut, ModesArePutBackOnEveryWayOut) {
  struct Case {
    const char* doc;
    std::function<void(PtySession&)> act;
    std::string end;  // as `describe` prints it
    const char* why;
  };
  auto typing = [](std::string keys) { return [keys](PtySession& s) { s.type(keys); }; };
  auto sending = [](int signo) { return [signo](PtySession& s) { kill(s.pid(), signo); }; };
  const Case cases[] = {
      {"menu.txt", typing("\x1b"), "exited 0", "Escape"},
      {"menu.txt", typing("."), "exited 0", "the quit key"},
      {"noup.txt", typing("z"), "exited 2", "a fatal error"},
      {"menu.txt", typing("\x03"), "killed by signal " + std::to_string(SIGINT), "Ctrl+C"},
      {"menu.txt", sending(SIGINT), "killed by signal " + std::to_string(SIGINT), "SIGINT"},
      {"menu.txt", sending(SIGTERM), "killed by signal " + std::to_string(SIGTERM), "SIGTERM"},
      {"menu.txt", sending(SIGHUP), "killed by signal " + std::to_string(SIGHUP), "SIGHUP"},
      {"menu.txt", typing("\x1c"), "killed by signal " + std::to_string(SIGQUIT), "Ctrl+backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession s(launch(c.doc));
    if (!s.ok()) GTEST_SKIP() << s.failure();
    ASSERT_TRUE(s.wait_until([&] { return s.row(2) == "Top of the tree" || s.row(2) == "text"; })) << s.screen_dump();
    s.pump(20);
    expect_raw(s.modes());
    c.act(s);
    EXPECT_EQ(describe(s.wait_event()), c.end);
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

TEST_F(WaysOut, SignalIgnoredAtStartStaysIgnored) {
  // Under nohup SIGHUP is ignored on purpose; the program must not take it up.
  Launch l = launch();
  l.ignored = {SIGHUP};
  PtySession s(l);
  if (!s.ok()) GTEST_SKIP() << s.failure();
  ASSERT_TRUE(s.wait_row(kPromptRow, kMainPrompt)) << s.screen_dump();
  kill(s.pid(), SIGHUP);
  EXPECT_EQ(describe(s.wait_event(300)), "no change in time");
  s.type("a");
  EXPECT_TRUE(s.wait_row(2, "The first child")) << s.screen_dump();
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

TEST_F(WaysOut, FatalErrorStaysOnTheScreen) {
  PtySession s(launch("noup.txt"));
  if (!s.ok()) GTEST_SKIP() << s.failure();
  ASSERT_TRUE(s.wait_row(3, kMainPrompt)) << s.screen_dump();
  s.type("z");
  EXPECT_EQ(describe(s.wait_event()), "exited 2");
  s.pump(50);
  const std::string want = "zerror: cant find code \r\n.zzz";
  ASSERT_GE(s.transcript().size(), want.size());
  EXPECT_EQ(s.transcript().substr(s.transcript().size() - want.size()), want);
  EXPECT_EQ(s.row(5), ".zzz") << s.screen_dump();
}

TEST_F(WaysOut, ClosedOutputEndsByTheSignalWithModesPutBack) {
  // Standard output is a pipe that nobody reads any more: the first write
  // raises SIGPIPE, which must not leave the keyboard in raw mode.
  Launch l = launch();
  l.closed_stdout = true;
  PtySession s(l);
  if (!s.ok()) GTEST_SKIP() << s.failure();
  EXPECT_EQ(describe(s.wait_event()), "killed by signal " + std::to_string(SIGPIPE));
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

// Stops the program with `stop`, checks what the terminal looks like while
// it is stopped, lets a shell put its own modes back and write over the
// screen, continues it, and checks that raw mode and the screen are back.
void stop_and_go(PtySession& s, const std::function<void()>& stop, int stop_signal, bool modes_put_back) {
  ASSERT_TRUE(s.wait_row(kPromptRow, kMainPrompt)) << s.screen_dump();
  s.pump(20);
  const std::vector<std::string> shown = s.screen();
  const auto cursor = s.cursor();
  const termios raw = s.modes();
  expect_raw(raw);

  stop();
  JobEvent stopped = s.wait_event();
  ASSERT_EQ(describe(stopped), "stopped by signal " + std::to_string(stop_signal));
  EXPECT_EQ(s.process_state(), 'T');
  if (modes_put_back) {
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
  s.set_modes(s.modes_before());
  s.blank_screen();

  kill(s.pid(), SIGCONT);
  EXPECT_EQ(describe(s.wait_event()), "continued");
  EXPECT_TRUE(s.wait_until([&] { return s.screen() == shown && s.cursor() == cursor; })) << s.screen_dump();
  EXPECT_EQ(modes_text(s.modes()), modes_text(raw)) << "raw mode again";

  s.type("a");  // the key wait goes on
  EXPECT_TRUE(s.wait_row(2, "The first child")) << s.screen_dump();
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

TEST_F(WaysOut, CtrlZStopsWithModesPutBackAndSigcontRedraws) {
  PtySession s(launch());
  if (!s.ok()) GTEST_SKIP() << s.failure();
  stop_and_go(s, [&] { s.type("\x1a"); }, SIGTSTP, true);
}

TEST_F(WaysOut, SigstopAndSigcontRedraw) {
  PtySession s(launch());
  if (!s.ok()) GTEST_SKIP() << s.failure();
  stop_and_go(s, [&] { kill(s.pid(), SIGSTOP); }, SIGSTOP, false);
}

TEST_F(WaysOut, CtrlZWithoutJobControlKeepsTheProgramUsable) {
  // In an orphaned process group the kernel discards the stop: the program
  // must take raw mode back at once instead of waiting for a SIGCONT that
  // never comes.
  Launch l = launch();
  l.job_control = false;
  PtySession s(l);
  if (!s.ok()) GTEST_SKIP() << s.failure();
  ASSERT_TRUE(s.wait_row(kPromptRow, kMainPrompt)) << s.screen_dump();
  s.pump(20);
  const std::vector<std::string> shown = s.screen();
  const termios raw = s.modes();
  const std::size_t written = s.transcript().size();
  s.type("\x1a");
  // The redraw starts with the clear again.
  ASSERT_TRUE(s.wait_until([&] { return s.transcript().find("\x1b[2J", written) != std::string::npos; }));
  s.pump(50);
  EXPECT_EQ(s.screen(), shown) << s.screen_dump();
  EXPECT_EQ(modes_text(s.modes()), modes_text(raw));
  EXPECT_EQ(describe(s.wait_event(0)), "no change in time");
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

TEST_F(WaysOut, ClosedTerminalEndsTheProgram) {
  PtySession s(launch());
  if (!s.ok()) GTEST_SKIP() << s.failure();
  ASSERT_TRUE(s.wait_row(kPromptRow, kMainPrompt)) << s.screen_dump();
  auto closed = std::chrono::steady_clock::now();
  s.close_terminal();
  JobEvent end = s.wait_event();
  EXPECT_EQ(describe(end), "exited 0") << "a hung-up keyboard is the end of the keys";
  EXPECT_LT(end.when - closed, std::chrono::seconds(2)) << "it ends at once, without spinning first";
}

TEST_F(WaysOut, IdleAtThePromptUsesNoCpu) {
  PtySession s(launch());
  if (!s.ok()) GTEST_SKIP() << s.failure();
  ASSERT_TRUE(s.wait_row(kPromptRow, kMainPrompt)) << s.screen_dump();
  s.pump(50);
  double before = s.cpu_seconds();
  s.pump(2000);
  double used = s.cpu_seconds() - before;
  ASSERT_GE(before, 0) << "no /proc/PID/stat";
  EXPECT_LT(used, 0.02);
  RecordProperty("idle_cpu_seconds", std::to_string(used));
  std::printf("CPU time over 2 s at the prompt: %.3f s\n", used);
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

}  // namespace
}  // namespace dotmenu
