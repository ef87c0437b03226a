// The signals that reach the program while it waits for keys. A handler
// never does the work itself: it notes the signal and writes one byte to a
// self-pipe, so that a key wait polling `signal_fd` wakes up; the terminal
// console then acts on `take_signal` in a fixed order, outside any handler.
//
// Watched: every signal whose default action ends the process (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
// SIGVTALRM, SIGPROF, SIGSYS, SIGIO, SIGPWR and SIGSTKFLT where the system
// has them, SIGRTMIN to SIGRTMAX), which end the program once the terminal
// is put back, by the first of them that came; SIGTSTP, which stops it; SIGCONT,
// after which it takes the terminal again; SIGWINCH, after which it draws
// the screen again. A signal that was ignored when the program started
// (nohup, a background job of a shell without job control) stays ignored;
// SIGCONT and SIGWINCH are always watched. The handlers do not restart an
// interrupted call, so that a write blocked on a stalled reader gives way.
//
// Crashes are the exception to "never do the work in a handler": after
// SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGTRAP the program cannot go
// on, so the handler itself writes a line end where `set_crash_line_end`
// says the cursor is inside a line, puts the terminal's modes back, and
// writes the line given by `set_crash_note`, with async-signal-safe calls
// only; then the process dies of the same signal.
#ifndef DOTMENU_CONSOLE_SIGNALS_H_
#define DOTMENU_CONSOLE_SIGNALS_H_

#include <termios.h>

#include <cstddef>

namespace dotmenu {

/// Thrown by a key wait once an ending signal has arrived and the terminal
/// is put back; `main` catches it and calls `die_of_signal`.
struct SignalExit {
  int signal;  ///< the signal that ends the program
};

/// Opens the self-pipe and installs the handlers; safe to call again.
/// Returns false (and installs nothing) when the pipe cannot be made.
bool watch_signals();

/// The read end of the self-pipe, readable once a watched signal has
/// arrived; -1 while nothing is watched.
int signal_fd();

/// Empties the self-pipe and returns the next signal to act on: an ending
/// signal first (it stays pending, since the program ends by it), then
/// SIGTSTP (unless a SIGCONT came after it), then SIGCONT, then SIGWINCH;
/// 0 when none is left.
int take_signal();

/// True when a watched signal has arrived that `take_signal` has not yet
/// taken (or an ending one, which stays): a cheap look, with no system call.
bool signal_waiting();

/// The ending signal that has arrived and not yet been taken, or 0.
int pending_end_signal();

/// Stops the process as SIGTSTP does by default and returns once it goes on
/// (at once when the kernel discards the stop, as it does for an orphaned
/// process group); the SIGCONT that woke it is taken with it.
void stop_process();

/// Installs the crash handlers, which run on an alternate signal stack so
/// that a stack overflow is covered too; safe to call again.
void watch_crashes();

/// Gives the crash handlers the modes to put back on terminal `fd`, or with
/// `saved` null tells them that there is nothing to put back.
void set_crash_modes(int fd, const termios* saved);

/// Tells the crash handlers to write a line end to terminal `fd` first, when
/// it can take it at once, since the cursor is inside a line there; -1: none.
void set_crash_line_end(int fd);

/// SIGHUP ends the program through the watch: it was not ignored at start.
bool hangup_watched();

/// Gives the crash handlers a line to write on standard error once the modes
/// are back: `n` bytes at `text`, which must stay in place; with `text` null
/// there is none. The line is written as it stands, with no call that could
/// need memory.
void set_crash_note(const char* text, std::size_t n);

/// Ends the process by the default action of `signo`, so that its parent
/// sees the usual status; never returns.
[[noreturn]] void die_of_signal(int signo);

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_SIGNALS_H_
