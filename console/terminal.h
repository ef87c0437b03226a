// The console on a POSIX terminal. Keys come from standard input: a terminal
// (put in raw mode while the program waits for keys) or a pipe or file.
// Output goes to standard output, gathered and written before each key wait
// and at the end.
//
// Every escape sequence this console writes (console/sequences.h):
//   ESC "[0m"           SGR 0, select graphic rendition: default colours
//   ESC "[2J"           ED 2, erase in display: the whole screen
//   ESC "[" r ";" c "H" CUP, cursor position: row r, column c, counted from 1
// A redraw writes these again as they were written; a screen that was
// never cleared is redrawn after ED 2 and CUP to row 1, column 1.
// Document bytes never reach the terminal raw: the renderer turns every byte
// that a terminal could take as a control into a visible glyph.
//
// Signals are acted on in the key wait (console/signals.h): an ending one
// (SIGINT, SIGTERM, SIGHUP and every other whose default action ends the
// process) writes out what is pending, on a terminal ends the line the
// cursor is inside when the terminal takes that at once (the shell writes
// its word of the end there), puts the terminal back and throws
// `SignalExit`; SIGTSTP puts the terminal back and stops;
// SIGCONT takes raw mode again and redraws the screen that was showing;
// SIGWINCH redraws it. A signal that comes while a write waits for a
// stalled reader is acted on at once: an ending one drops what is still
// unwritten, a stop stops there. A crash ends the line and puts the modes
// back in its handler.
//
// A terminal that hangs up (its keyboard reports it, or a write to it fails
// with EIO) ends the keys, and what was held of them is dropped; its SIGHUP,
// which the shell passes on a moment later, is waited for a little and ends
// the program; when it does not come, or is ignored, the program ends as at
// the end of its keys, with status 0: the writes that fail then are no error.
//
// A write that fails is not retried: the next key wait, or the end, throws
// `OutputError` once the terminal is put back. On a terminal, an end that
// leaves the cursor inside a line adds one CR LF, so that the shell's prompt
// starts a line of its own; to a pipe or file nothing is added.
//
// When the output is a terminal, its size is read (TIOCGWINSZ) at the first
// key wait with a screen shown and again after each resize or stop, and at
// each key wait and at the end what that size hides of the screen shown, and
// 80 by 25 would not, is noted (console/terminal_screen.h): the top rows of a
// screen taller than the terminal, the rows wider than it; `size_note` tells
// the user of them.
//
// The console is the key half (console/terminal_keys.h) and the output half
// (console/terminal_output.h), and the signals that tie them: a stop puts
// the modes back and takes them again, and redraws the output.
#ifndef DOTMENU_CONSOLE_TERMINAL_H_
#define DOTMENU_CONSOLE_TERMINAL_H_

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "console/program_console.h"
#include "console/terminal_keys.h"
#include "console/terminal_output.h"

namespace dotmenu {

class TerminalConsole : public ProgramConsole, private WriteWaits {
 public:
  /// Reads keys from `in_fd` and writes to `out_fd`; saves the modes of
  /// `in_fd` when it is a terminal. Nothing is changed until the first key wait.
  TerminalConsole(int in_fd, int out_fd);
  /// Writes what is pending and puts the terminal back.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void put_char(unsigned char c) override;
  void put_bytes(const unsigned char* s, std::size_t n) override;
  void clear_screen() override;
  void set_cursor(int row, int column) override;
  /// As `Console::poll_key`; may throw `SignalExit` once an ending signal
  /// came, or `OutputError` once a write failed.
  int poll_key() override;
  /// As `Console::wait_keyboard`; throws as `poll_key` does.
  bool wait_keyboard() override;
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { out_.gathered().set_utf8(utf8); }

  /// Writes out everything gathered; returns false once the output has
  /// failed or was given up for an ending signal. Never throws.
  bool flush() override { return out_.flush(); }
  /// Ends the output: on a terminal a line end when the cursor is inside a
  /// line, then everything gathered; throws as `poll_key` does.
  void finish_output() override;
  /// Forgets the output gathered and not yet written.
  void discard_output() override { out_.discard(); }
  /// Puts the terminal back exactly as it was found; safe to call twice.
  void restore() override;
  /// The line to write on standard error after the end, once the modes are
  /// back, when a terminal smaller than the screens hid something of them;
  /// empty when there is none to write. A crash handler writes the same line.
  std::string_view size_note() const { return out_.size_note(); }

  /// How the top of the program ends the process at `exit_program`, once the
  /// output is out; it must not return.
  using EndHandler = void (*)(TerminalConsole& console, int status);
  /// Makes `exit_program` call `end` instead of throwing `ProgramExit`: an
  /// end without unwinding the browser's calls, which the first throw of a
  /// process makes slow (it reads the unwind tables for every frame).
  void set_end_handler(EndHandler end) { end_ = end; }

 protected:
  void end_program(int status) override;

 private:
  void begin_keys();
  void act_on_signals();
  void resume();
  void await_hangup_signal();
  bool read_input(int timeout_ms);
  void check_output();
  bool signals_while_writing() override;

  TerminalKeys keys_;          // standard input: its modes and the key bytes read
  TerminalOutput out_;         // standard output: the gathered output and the screen shown
  bool keys_begun_ = false;    // the first key wait has put raw mode and the signal watch in place
  bool redraw_due_ = false;    // a stop, go or resize came while a write waited: redraw at the next key wait
  EndHandler end_ = nullptr;   // set by the top of the program: the end without a throw
  bool hangup_awaited_ = false;  // the SIGHUP of a hung-up terminal has been waited for
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_H_
