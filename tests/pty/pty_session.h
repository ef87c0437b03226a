// Runs the built dotmenu on a pseudo-terminal of 80 by 25 and reads its
// screen through libvterm, as a terminal emulator would show it.
//
// The program is not the pseudo-terminal's session leader. A small parent
// process is: it starts the program, as a shell with job control does, in a
// process group of its own that it makes the terminal's foreground group,
// and reports each change of the program's state (stopped, continued,
// ended) through a pipe. Without that parent the program's group would be
// orphaned, and the kernel would discard the SIGTSTP of Ctrl+Z. The parent
// never touches the terminal's modes, so what the harness reads with
// tcgetattr is what the program left, not what a shell put back.
#ifndef DOTMENU_TESTS_PTY_PTY_SESSION_H_
#define DOTMENU_TESTS_PTY_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

struct VTerm;
struct VTermScreen;

namespace dotmenu {

/// How to start the program.
struct Launch {
  std::vector<std::string> args;  ///< the words after the program name
  std::string cwd;                ///< the working directory
  std::vector<std::string> env;   ///< "NAME=value" added to the environment
  bool job_control = true;        ///< false: the program stays in the parent's orphaned group
  bool closed_stdout = false;     ///< standard output is a pipe whose reader has gone
  bool stalled_stdout = false;    ///< standard output is a pipe of one page that the harness never reads
  std::vector<int> ignored;       ///< signals ignored when the program starts, as nohup leaves SIGHUP
  std::string type_ahead;         ///< typed, under the terminal's own line rules, before the program starts
  std::string program;            ///< the program to run; empty: the built dotmenu
  int rows = Console::kRows;      ///< the size the terminal tells the program; the screen read stays 80 by 25
  int columns = Console::kColumns;
  std::string stderr_path;        ///< standard error goes to this file; empty: to the terminal
};

/// Starts dotmenu with `args` in `cwd`, with `env` added, on a terminal of its own.
inline Launch launch_in(const std::string& cwd, std::vector<std::string> args, std::vector<std::string> env = {}) {
  Launch l;
  l.args = std::move(args);
  l.cwd = cwd;
  l.env = std::move(env);
  return l;
}

/// A change of the program's state, as waitpid reports it.
struct JobEvent {
  enum class Kind { kNone, kStopped, kContinued, kExited, kKilled };
  Kind kind = Kind::kNone;  ///< kNone: nothing came in time
  int value = 0;            ///< the stop signal, exit status or killing signal
  std::chrono::steady_clock::time_point when{};  ///< when the harness learnt of it
};

/// Prints an event for a failure message, as "exited 0" or "killed by signal 2".
std::string describe(const JobEvent& e);

/// The terminal modes in the form of `stty -g`, for comparing and printing.
std::string modes_text(const termios& t);

/// The generous time the harness waits for a screen or an event.
inline constexpr int kPatienceMs = 10000;

class PtySession {
 public:
  /// Starts the program; `ok()` tells whether that worked.
  explicit PtySession(const Launch& launch);
  /// Kills the program if it still runs, and reaps the parent.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  /// True when the pseudo-terminal and both processes were set up.
  bool ok() const { return pid_ > 0; }
  /// Why the set-up failed, for GTEST_SKIP.
  const std::string& failure() const { return failure_; }
  /// The program's process id.
  pid_t pid() const { return pid_; }

  /// Types `bytes` on the keyboard, in one write; returns when they went in.
  std::chrono::steady_clock::time_point type(std::string_view bytes);
  /// Reads the program's output into the screen for `ms` milliseconds.
  void pump(int ms);
  /// Pumps output until `done` holds or `timeout_ms` pass; returns `done()`.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = kPatienceMs);
  /// Pumps output until screen row `row` reads `text`; returns whether it did.
  bool wait_row(int row, std::string_view text, int timeout_ms = kPatienceMs);
  /// Pumps output until the program's state changes; kNone after `timeout_ms`.
  /// Once it has ended, all it wrote is on the screen.
  JobEvent wait_event(int timeout_ms = kPatienceMs);

  /// The text of screen row `row` (0 to 24) in UTF-8, trailing blanks removed.
  std::string row(int row) const;
  /// All 25 rows, for comparing screens and for failure messages.
  std::vector<std::string> screen() const;
  /// The screen as one printable block, each row numbered.
  std::string screen_dump() const;
  /// The cursor's zero-based row and column.
  std::pair<int, int> cursor() const;
  /// Forgets what the screen showed, as a shell writing over it would.
  void blank_screen();
  /// Every byte the program wrote to the terminal.
  const std::string& transcript() const { return transcript_; }

  /// The terminal's modes now, read with tcgetattr.
  termios modes() const;
  /// Sets the terminal's modes, as a shell does when a job stops.
  void set_modes(const termios& t);
  /// The modes before the program started.
  const termios& modes_before() const { return before_; }
  /// The program's user plus system CPU time so far, in seconds.
  double cpu_seconds() const;
  /// The one-letter process state of /proc (R, S, T, ...), or '?'.
  char process_state() const;

  /// Closes the terminal's master side, as closing a terminal window does.
  void close_terminal();
  /// Gives the terminal a new size, as resizing its window does: the
  /// program gets SIGWINCH. The screen keeps its 25 rows that are read.
  void resize(int rows, int columns);
  /// With `stalled_stdout`: how many bytes wait in the program's output pipe; -1 without one.
  int stalled_bytes() const;

 private:
  void read_output();
  void drain_output();
  void read_reports();

  int master_ = -1;           // the terminal side: keys in, output out
  int slave_ = -1;            // kept open to read the modes
  bool master_quiet_ = false; // the master reported an error: poll it no more
  int reports_ = -1;          // the parent's reports
  int stalled_ = -1;          // the read end of a stalled standard output, never read
  pid_t parent_ = -1;         // the job-control parent, session leader of the pty
  pid_t pid_ = -1;            // the program
  bool ended_ = false;        // the program has exited or been killed
  termios before_{};          // the modes before the program started
  VTerm* vt_ = nullptr;       // the emulated terminal
  VTermScreen* vt_screen_ = nullptr;
  std::string transcript_;
  std::string held_utf8_;  // the first bytes of a character the next read completes
  std::deque<JobEvent> events_;  // reported and not yet taken
  std::string failure_;
};

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_PTY_PTY_SESSION_H_
