// Every way out of the program leaves the terminal's modes as they were
// found, read with tcgetattr from outside; a stop and go brings back raw
// mode and the screen; a closed terminal ends the program; an idle program
// uses no CPU.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "support/sanitizers.h"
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

class WaysOut : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    dir_.write("menu.txt", worked_example());
    // "z" in the top block finds no up line: a fatal error.
    dir_.write("noup.txt", crlf("\n.aaaaa\ntext\n.ytop\n"));
    dir_.write("long.txt", long_document());
  }
  Launch launch(const char* doc = "menu.txt") const { return launch_in(dir_.path(), {doc}); }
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
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // A crash puts the modes back in its handler and dies of its signal.
  const std::pair<int, const char*> crashes[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"},
                                                 {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}};
  for (auto [signo, name] : crashes) {
    all.push_back({"menu.txt", sending(signo), "killed by signal " + std::to_string(signo), name});
  }
  // Every other signal whose default action ends the process: the modes are
  // put back, then the program dies of it.
  const std::pair<int, const char*> ending[] = {
      {SIGPIPE, "SIGPIPE"},         {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},
      {SIGALRM, "SIGALRM"},         {SIGXCPU, "SIGXCPU"},     {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},         {SIGSYS, "SIGSYS"},       {SIGIO, "SIGIO"},
      {SIGPWR, "SIGPWR"},           {SIGSTKFLT, "SIGSTKFLT"}, {SIGRTMIN, "SIGRTMIN"},
      {SIGRTMIN + 1, "SIGRTMIN+1"}, {SIGRTMAX, "SIGRTMAX"},
  };
  for (auto [signo, name] : ending) {
    all.push_back({"menu.txt", sending(signo), "killed by signal " + std::to_string(signo), name});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch(c.doc));
    ASSERT_TRUE(s.wait_until([&] { return s.row(2) == "Top of the tree" || s.row(2) == "text"; })) << s.screen_dump();
    s.pump(20);
    expect_raw(s.modes());
    c.act(s);
    EXPECT_EQ(describe(s.wait_event()), c.end);
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

TEST_F(WaysOut, SignalsThatComeTogetherAllPutTheModesBack) {
  // A signal that comes while another is being acted on: the program still
  // ends by an ending one, with the modes put back.
  struct Case {
    std::function<void(PtySession&)> act;
    std::vector<int> may_end_by;  // the signals the program may die of
    const char* why;
  };
  auto burst = [](std::vector<int> signals) {
    return [signals](PtySession& s) {
      for (int signo : signals) kill(s.pid(), signo);
    };
  };
  const Case cases[] = {
      {burst({SIGWINCH, SIGUSR1, SIGRTMIN, SIGTERM, SIGWINCH}), {SIGUSR1, SIGRTMIN, SIGTERM}, "four signals at once"},
      {burst({SIGRTMIN + 2, SIGRTMIN + 2, SIGALRM}), {SIGRTMIN + 2, SIGALRM}, "a real-time signal twice, then another"},
      {[](PtySession& s) {
         s.type("\x1a");  // stopped by Ctrl+Z: the signal waits for the go
         EXPECT_EQ(describe(s.wait_event()), "stopped by signal " + std::to_string(SIGTSTP));
         kill(s.pid(), SIGUSR2);
         kill(s.pid(), SIGCONT);
       },
       {SIGUSR2},
       "a signal sent while stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch(), kPromptRow);
    s.pump(20);
    c.act(s);
    JobEvent end = s.wait_event();
    if (end.kind == JobEvent::Kind::kContinued) end = s.wait_event();
    ASSERT_EQ(end.kind, JobEvent::Kind::kKilled) << describe(end);
    EXPECT_NE(std::find(c.may_end_by.begin(), c.may_end_by.end(), end.value), c.may_end_by.end()) << describe(end);
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

TEST_F(WaysOut, SignalIgnoredAtStartStaysIgnored) {
  // Under nohup SIGHUP is ignored on purpose; the program must not take it up.
  Launch l = launch();
  l.ignored = {SIGHUP};
  PtySession& s = start(l, kPromptRow);
  kill(s.pid(), SIGHUP);
  EXPECT_EQ(describe(s.wait_event(300)), "no change in time");
  s.type("a");
  EXPECT_TRUE(s.wait_row(2, "The first child")) << s.screen_dump();
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
}

TEST_F(WaysOut, FatalErrorStaysOnTheScreen) {
  PtySession& s = start(launch("noup.txt"), 3);
  s.type("z");
  EXPECT_EQ(describe(s.wait_event()), "exited 2");
  s.pump(50);
  // On a terminal an end inside a line adds one line end for the shell's prompt.
  const std::string want = "zerror: cant find code \r\n.zzz\r\n";
  ASSERT_GE(s.transcript().size(), want.size());
  EXPECT_EQ(s.transcript().substr(s.transcript().size() - want.size()), want);
  EXPECT_EQ(s.row(5), ".zzz") << s.screen_dump();
}

TEST_F(WaysOut, ClosedOutputEndsWithModesPutBack) {
  // Standard output is a pipe that nobody reads any more: the first write
  // raises SIGPIPE, which must not leave the keyboard in raw mode; with
  // SIGPIPE ignored it fails with EPIPE, a write error like any other, and
  // the program must not go on taking keys blind.
  struct Case {
    bool sigpipe_ignored;
    std::string end;  // as `describe` prints it
    const char* why;
  };
  const Case cases[] = {
      {false, "killed by signal " + std::to_string(SIGPIPE), "SIGPIPE at its default action"},
      {true, "exited 2", "SIGPIPE ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Launch l = launch();
    l.closed_stdout = true;
    if (c.sigpipe_ignored) l.ignored = {SIGPIPE};
    PtySession& s = start(l);
    EXPECT_EQ(describe(s.wait_event()), c.end);
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
    if (c.sigpipe_ignored) {
      EXPECT_EQ(s.row(0), "dotmenu: write error: Broken pipe") << s.screen_dump();
    }
  }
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
  PtySession& s = start(launch());
  stop_and_go(s, [&] { s.type("\x1a"); }, SIGTSTP, true);
}

TEST_F(WaysOut, SigstopAndSigcontRedraw) {
  PtySession& s = start(launch());
  stop_and_go(s, [&] { kill(s.pid(), SIGSTOP); }, SIGSTOP, false);
}

TEST_F(WaysOut, CtrlZWithoutJobControlKeepsTheProgramUsable) {
  // In an orphaned process group the kernel discards the stop: the program
  // must take raw mode back at once instead of waiting for a SIGCONT that
  // never comes.
  Launch l = launch();
  l.job_control = false;
  PtySession& s = start(l, kPromptRow);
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
  PtySession& s = start(launch(), kPromptRow);
  auto closed = std::chrono::steady_clock::now();
  s.close_terminal();
  JobEvent end = s.wait_event();
  // A hung-up keyboard is the end of the keys; the line end that would
  // leave the prompt on a line of its own then meets a terminal that has
  // gone, which is no error.
  EXPECT_EQ(describe(end), "exited 0");
  EXPECT_LT(end.when - closed, std::chrono::seconds(2)) << "it ends at once, without spinning first";
}

TEST_F(WaysOut, IdleAtThePromptUsesNoCpu) {
  PtySession& s = start(launch(), kPromptRow);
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

TEST_F(WaysOut, RealFaultsPutTheModesBackAndKill) {
#ifndef DOTMENU_FAULTS_BINARY
  GTEST_SKIP() << "built without DOTMENU_TEST_FAULTS, so there is no program with real faults";
#else
  struct Case {
    const char* key;
    bool under_sanitizers;  // the sanitizers let it reach the signal
    const char* why;
  };
  const Case cases[] = {
      {"!", false, "a write through a null pointer"},
      {"@", true, "an unbounded recursion, whose handler needs the alternate stack"},
  };
  bool left_out = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (kAddressSanitizer && !c.under_sanitizers) {
      left_out = true;
      continue;
    }
    Launch l = launch("long.txt");
    l.program = DOTMENU_FAULTS_BINARY;
    l.rows = 24;  // the crash handler tells of the small terminal too
    PtySession& s = start(l);
    ASSERT_TRUE(s.wait_until([&] { return s.transcript().find(" type return to continue") != std::string::npos; }));
    s.pump(20);
    expect_raw(s.modes());
    s.type(c.key);
    EXPECT_EQ(describe(s.wait_event()), "killed by signal " + std::to_string(SIGSEGV));
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
    // The handler ends the line of the continue prompt first, as the
    // shell's word of the crash must start a line.
    const std::string end = " type return to continue \r\ndotmenu: the terminal had 24 rows and 80 columns, and the "
                            "screens need 25 and 80: the top 1 row of 1 screen was out of sight\r\n";
    EXPECT_NE(s.transcript().find(end), std::string::npos) << s.transcript();
  }
  if (left_out) {
    GTEST_SKIP() << "the null write: UndefinedBehaviorSanitizer reports it and exits with status 1 before any signal";
  }
#endif
}

TEST_F(WaysOut, SignalsActWhileOutputIsBlocked) {
  // Keys from the terminal, output to a pipe whose reader has stopped
  // reading: once the pipe is full the program waits to write, and a signal
  // must still take effect at once.
  struct Case {
    std::function<void(PtySession&)> act;
    std::string event;  // as `describe` prints it
    const char* why;
  };
  const Case cases[] = {
      {[](PtySession& s) { kill(s.pid(), SIGTERM); }, "killed by signal " + std::to_string(SIGTERM), "SIGTERM"},
      {[](PtySession& s) { s.type("\x03"); }, "killed by signal " + std::to_string(SIGINT), "Ctrl+C"},
      {[](PtySession& s) { s.type("\x1a"); }, "stopped by signal " + std::to_string(SIGTSTP), "Ctrl+Z"},
  };
  std::string keys;
  for (int i = 0; i < 100; ++i) keys += "az";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Launch l = launch();
    l.stalled_stdout = true;
    PtySession& s = start(l);
    s.type(keys);
    // The pipe holds one page; the program waits once it is taken.
    // Nothing comes to the terminal meanwhile: look until the pipe stops filling.
    int queued = -1;
    for (int waited = 0; waited < kPatienceMs; waited += 100) {
      int now = s.stalled_bytes();
      if (now > 0 && now == queued) break;
      queued = now;
      s.pump(100);
    }
    ASSERT_GT(queued, 0) << "nothing was written";
    EXPECT_EQ(s.process_state(), 'S') << "waiting to write";
    c.act(s);
    EXPECT_EQ(describe(s.wait_event(2000)), c.event);
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

TEST_F(WaysOut, KeysTypedBeforeTheFirstScreenAreKept) {
  // Typed while the terminal still had its own line rules, before the
  // program took raw mode.
  Launch l = launch();
  l.type_ahead = "b";
  PtySession& s = start(l);
  EXPECT_TRUE(s.wait_row(2, "The second child")) << s.screen_dump();
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

TEST_F(WaysOut, EndLeavesTheShellPromptOnALineOfItsOwn) {
  struct Case {
    const char* doc;
    const char* keys;
    std::string last_row;  // the last row the program wrote, as the screen shows it
    const char* why;
  };
  const std::string prompt(kMainPrompt);
  const Case cases[] = {
      {"menu.txt", "\x1b", prompt, "Escape"},
      {"menu.txt", ".", prompt, "the quit key"},
      {"menu.txt", "z", prompt + "z", "z at the top"},
      {"menu.txt", "q\r", "type return to continue", "Return after the notice of a missing block, echoed as a CR"},
      {"noup.txt", "z", ".zzz", "a fatal error"},
      {"missing.txt", "", "error: cannot open missing.txt", "a fatal error at start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch(c.doc));
    if (*c.keys != '\0') {
      ASSERT_TRUE(s.wait_until([&] { return s.transcript().find("esc is quit ?") != std::string::npos; }));
      s.pump(20);
      s.type(c.keys);
    }
    EXPECT_EQ(describe(s.wait_event()).substr(0, 6), "exited");
    // The prompt of the shell starts the next row: one line end, no more.
    auto [row, column] = s.cursor();
    EXPECT_EQ(column, 0) << s.screen_dump();
    ASSERT_GT(row, 0) << s.screen_dump();
    EXPECT_EQ(s.row(row - 1), c.last_row) << s.screen_dump();
  }
}

TEST_F(WaysOut, ResizedTerminalIsRedrawn) {
  PtySession& s = start(launch(), kPromptRow);
  s.pump(20);
  const std::vector<std::string> shown = s.screen();
  const auto cursor = s.cursor();
  for (auto [rows, columns] : {std::pair{30, 100}, std::pair{25, 80}}) {
    SCOPED_TRACE(std::to_string(rows) + " by " + std::to_string(columns));
    s.blank_screen();
    s.resize(rows, columns);
    EXPECT_TRUE(s.wait_until([&] { return s.screen() == shown && s.cursor() == cursor; })) << s.screen_dump();
  }
  s.type("a");  // the key wait goes on
  EXPECT_TRUE(s.wait_row(2, "The first child")) << s.screen_dump();
  s.type(".");
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
}

}  // namespace
}  // namespace dotmenu
