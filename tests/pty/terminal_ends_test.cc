// How the program ends on a terminal that goes away or is too small, and
// what the shell finds after a death by a signal: a hung-up terminal ends
// it as the end of its keys does, or by the SIGHUP that the shell passes on;
// the shell's word of a death by a signal starts a line of its own; the note
// of a small terminal comes only when something was out of sight, and says
// what.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pty/documents.h"
#include "pty/pty_session.h"
#include "pty/pty_test.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

constexpr int kPromptRow = 5;  // of the worked example's top block
constexpr std::string_view kPromptEnd = "esc is quit ?";

// A top block of three lines with two children: a of 30 lines (two pages)
// and b of 21, whose screen is 24 rows.
std::string sizes_document() {
  std::string text = "\n.aaaaa Top\none\ntwo\nthree\n.ytop\n.zzz\n";
  text += ".atopa Long\n" + numbered_lines('a', 30) + ".ylng\n.zaaaaa\n";
  text += ".atopb Lines21\n" + numbered_lines('b', 21) + ".yb21\n.zaaaaa\n";
  return crlf(text);
}

// The line on standard error after the end, for the part after the colon.
std::string note(int rows, int columns, const std::string& what) {
  return "dotmenu: the terminal had " + std::to_string(rows) + " rows and " + std::to_string(columns) +
         " columns, and the screens need 25 and 80: " + what + "\n";
}

class TerminalEnds : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    dir_.write("menu.txt", worked_example());
    dir_.write("sizes.txt", sizes_document());
    dir_.write("long.txt", long_document());
  }
  // Standard error goes to the file "err" in the test's folder.
  Launch launch(const char* doc = "menu.txt") const {
    Launch l = launch_in(dir_.path(), {doc});
    l.stderr_path = err_path();
    return l;
  }
  std::string err_path() const { return (dir_.path() / "err").string(); }
  std::string err() const { return read_file(err_path()); }
};

TEST_F(TerminalEnds, HungUpTerminalEndsAsTheKeysEndUnlessSighupComes) {
  struct Case {
    bool ignored;       // SIGHUP ignored at start, as under nohup
    bool passed_on;     // a shell passes SIGHUP on a moment after the hang-up
    std::string event;  // as `describe` prints it
    const char* why;
  };
  const Case cases[] = {
      {false, true, "killed by signal " + std::to_string(SIGHUP), "the shell passes SIGHUP on after the end of the keys"},
      {false, false, "exited 0", "no shell passes SIGHUP on"},
      {true, false, "exited 0", "SIGHUP ignored"},
      {true, true, "exited 0", "SIGHUP ignored, though the shell sends it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Launch l = launch();
    if (c.ignored) l.ignored = {SIGHUP};
    PtySession& s = start(l, kPromptRow);
    auto closed = std::chrono::steady_clock::now();
    s.close_terminal();
    if (c.passed_on) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      kill(s.pid(), SIGHUP);
    }
    JobEvent end = s.wait_event();
    EXPECT_EQ(describe(end), c.event);
    // The line end of the tidy end meets a terminal that has gone: no error.
    EXPECT_EQ(err(), "");
    EXPECT_LT(end.when - closed, std::chrono::seconds(2)) << "it ends at once, without spinning first";
  }
}

// tmux runs a real bash in a pane; the pane is killed, as closing a window
// does. A wrapper that outlives the hang-up keeps the status (it takes
// SIGHUP, and its child gets it as it would without the wrapper).
TEST_F(TerminalEnds, KilledTmuxPaneEndsTheProgramQuietly) {
  if (std::system("command -v tmux >/dev/null 2>&1 && command -v bash >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux or bash is not installed (Debian packages tmux, bash)";
  }
  struct Case {
    bool nohup;
    std::string status;  // as the wrapper's $? gives it
    const char* why;
  };
  const Case cases[] = {
      {false, std::to_string(128 + SIGHUP), "bash passes SIGHUP on to its job"},
      {true, "0", "SIGHUP ignored, as under nohup"},
  };
  const std::string socket = (dir_.path() / "tmux.socket").string();
  auto tmux = [&](const std::string& args) {
    return std::system(("tmux -S '" + socket + "' -f /dev/null " + args + " >/dev/null 2>&1").c_str());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(dir_.path() / "status");
    std::string run = std::string("exec ") + DOTMENU_BINARY + " menu.txt 2>err";
    if (c.nohup) run = "trap \\\"\\\" HUP; " + run;
    // Typed into the pane through a shell of its own: the quotes and the $ are kept from that one.
    std::string wrapper = "sh -c 'trap : HUP; (" + run + "); echo \\$? >status'";
    ASSERT_EQ(tmux("new-session -d -x 80 -y 25 -c '" + dir_.path().string() + "' 'bash --norc --noprofile'"), 0);
    tmux("send-keys -l \"" + wrapper + "\"");
    tmux("send-keys Enter");
    bool shown = false;
    for (int waited = 0; waited < kPatienceMs && !shown; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = std::system(("tmux -S '" + socket + "' capture-pane -p 2>/dev/null | grep -qF '" +
                           std::string(kPromptEnd) + "'").c_str()) == 0;
    }
    ASSERT_TRUE(shown) << "the prompt never showed in the pane";
    tmux("kill-pane");
    std::string status;
    for (int waited = 0; waited < kPatienceMs && status.empty(); waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      status = read_file(dir_.path() / "status");
    }
    tmux("kill-server");
    EXPECT_EQ(status, c.status + "\n");
    EXPECT_EQ(err(), "");
  }
}

TEST_F(TerminalEnds, DeathBySignalLeavesTheShellALineOfItsOwn) {
  struct Case {
    std::string keys;  // typed first
    std::function<void(PtySession&)> end;
    int signo;            // the signal it dies of
    std::string written;  // what the transcript ends with
    const char* why;
  };
  auto sending = [](int signo) { return [signo](PtySession& s) { kill(s.pid(), signo); }; };
  const std::string after_prompt = std::string(kPromptEnd) + "\r\n";
  const Case cases[] = {
      {"", sending(SIGTERM), SIGTERM, after_prompt, "SIGTERM at the prompt"},
      {"", [](PtySession& s) { s.type("\x03"); }, SIGINT, after_prompt, "Ctrl+C"},
      {"", sending(SIGSEGV), SIGSEGV, after_prompt, "a crash signal: the handler writes it"},
      {"\\", sending(SIGTERM), SIGTERM, "Type any key to continue\r\n", "at the help screen the cursor starts a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PtySession& s = start(launch(), kPromptRow);
    if (!c.keys.empty()) {
      s.type(c.keys);
      ASSERT_TRUE(s.wait_until([&] { return s.transcript().find("continue") != std::string::npos; }));
    }
    s.pump(20);
    c.end(s);
    EXPECT_EQ(describe(s.wait_event()), "killed by signal " + std::to_string(c.signo));
    const std::string& t = s.transcript();
    ASSERT_GE(t.size(), c.written.size());
    EXPECT_EQ(t.substr(t.size() - c.written.size()), c.written) << t;
    EXPECT_EQ(modes_text(s.modes()), modes_text(s.modes_before()));
  }
}

TEST_F(TerminalEnds, SmallTerminalIsToldOfOnlyWhereSomethingWasOutOfSight) {
  struct Case {
    const char* doc;
    int rows, columns;
    std::vector<std::string> keys;  // typed one at a time, each once the screen has settled; Escape follows
    std::string note;               // on standard error; empty: none
    const char* why;
  };
  const Case cases[] = {
      {"menu.txt", 24, 80, {}, "", "a screen of 6 rows on 80 by 24"},
      {"menu.txt", 25, 79, {"a", "z", "b"}, "", "screens of short lines on 79 columns"},
      {"sizes.txt", 24, 80, {"b"}, "", "a screen of 24 rows on 80 by 24 loses only its empty row"},
      {"long.txt", 24, 80, {}, note(24, 80, "the top 1 row of 1 screen was out of sight"),
       "a long block's first page loses its title line on 80 by 24"},
      {"long.txt", 25, 80, {}, "", "and nothing on 80 by 25, though it scrolls its empty row away"},
      {"sizes.txt", 22, 80, {"a", " ", "z", "b"}, note(22, 80, "the top 1 to 3 rows of 3 screens were out of sight"),
       "two pages and a block of 21 lines on 80 by 22"},
      {"menu.txt", 20, 60, {}, note(20, 60, "1 row of 1 screen ran past its right edge"),
       "the prompt is 63 columns wide"},
      {"sizes.txt", 20, 60, {"a"},
       note(20, 60, "the top 5 rows of 1 screen were out of sight, and 1 row of 1 screen ran past its right edge"),
       "both: the top block's prompt is too wide, the long block's first page too tall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Launch l = launch(c.doc);
    l.rows = c.rows;
    l.columns = c.columns;
    PtySession& s = start(l);
    for (const std::string& key : c.keys) {
      s.pump(100);
      s.type(key);
    }
    s.pump(100);
    s.type("\x1b");
    EXPECT_EQ(describe(s.wait_event()), "exited 0");
    EXPECT_EQ(err(), c.note);
  }
}

TEST_F(TerminalEnds, ScreenShownAgainAfterAResizeCounts) {
  // A long block's first page drawn on 80 by 25 loses nothing; drawn again
  // on 80 by 23 it loses its title and a line, which going back to 80 by 25
  // does not undo. A death by a signal tells of it too.
  PtySession& s = start(launch("long.txt"), 24, " type return to continue");
  for (int rows : {23, 25}) {
    std::size_t before = s.transcript().size();
    s.resize(rows, 80);
    ASSERT_TRUE(s.wait_until([&] { return s.transcript().size() > before; })) << "redrawn";
    s.pump(50);
  }
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(describe(s.wait_event()), "killed by signal " + std::to_string(SIGTERM));
  EXPECT_EQ(err(), note(23, 80, "the top 2 rows of 1 screen were out of sight"));
}

TEST_F(TerminalEnds, NothingIsToldWithoutAScreenOnTheTerminal) {
  struct Case {
    const char* doc;
    bool output_to_pipe;
    const char* why;
  };
  const Case cases[] = {
      {"long.txt", true, "the screens go to a pipe"},
      {"missing.txt", false, "an error before any screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Launch l = launch(c.doc);
    l.rows = 24;
    l.stalled_stdout = c.output_to_pipe;
    PtySession& s = start(l);
    if (c.output_to_pipe) {
      ASSERT_TRUE(s.wait_until([&] { return s.stalled_bytes() > 0; }));
      s.pump(50);
      s.type("\x1b");
    }
    EXPECT_EQ(describe(s.wait_event()).substr(0, 6), "exited");
    EXPECT_EQ(err().find("dotmenu: the terminal had"), std::string::npos) << err();
  }
}

TEST_F(TerminalEnds, StartWithoutADocumentSaysHowToStart) {
  // Standard output and the status are the browser's own; the line on
  // standard error comes only where a person reads it.
  const std::string tour = std::string(DOTMENU_SOURCE_DIR) + "/examples/tour.txt";
  const std::string hint = "dotmenu: start it as dotmenu DOCUMENT, see dotmenu --help, or take the tour: dotmenu " + tour;
  for (bool err_on_terminal : {true, false}) {
    SCOPED_TRACE(err_on_terminal ? "standard error on the terminal" : "standard error to a file");
    Launch l = launch_in(dir_.path(), {});
    if (!err_on_terminal) l.stderr_path = err_path();
    PtySession& s = start(l);
    EXPECT_EQ(describe(s.wait_event()), "exited 2");
    // The line end after the error goes through the terminal's own output
    // rules (no key wait took raw mode), which add a CR of their own.
    EXPECT_EQ(s.transcript(), "error: no filename \r\r\n" + (err_on_terminal ? hint + "\r\n" : std::string()));
    EXPECT_EQ(err(), "");
  }
  // --help names the tour too, the one beside the program (here, the sources').
  PtySession& s = start(launch_in(dir_.path(), {"--help"}));
  EXPECT_EQ(describe(s.wait_event()), "exited 0");
  const std::string last = "A guided tour of dotmenu: dotmenu " + tour + "\r\n";
  ASSERT_GE(s.transcript().size(), last.size());
  EXPECT_EQ(s.transcript().substr(s.transcript().size() - last.size()), last);
}

}  // namespace
}  // namespace dotmenu
