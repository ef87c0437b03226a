// The console on a POSIX terminal. Keys come from standard input: a terminal
// (put in raw mode while the program waits for keys) or a pipe or file.
// Output goes to standard output, gathered and written before each key wait
// and at the end.
//
// Every escape sequence this console writes:
//   ESC "[0m"          SGR 0, select graphic rendition: default colours
//   ESC "[2J"          ED 2, erase in display: the whole screen
//   ESC "[" r ";" c "H" CUP, cursor position: row r, column c, counted from 1
// A redraw writes these again as they were written; a screen that was
// never cleared is redrawn after ED 2 and CUP to row 1, column 1.
// Document bytes never reach the terminal raw: the renderer turns every byte
// that a terminal could take as a control into a visible glyph.
//
// Signals are acted on in the key wait (console/signals.h): an ending one
// (SIGINT, SIGTERM, SIGHUP and every other whose default action ends the
// process) writes out what is pending, puts the terminal back and throws
// `SignalExit`; SIGTSTP puts the terminal back and stops;
// SIGCONT takes raw mode again and redraws the screen that was showing;
// SIGWINCH redraws it. A signal that comes while a write waits for a
// stalled reader is acted on at once: an ending one drops what is still
// unwritten, a stop stops there. A crash puts the modes back in its handler.
//
// A write that fails is not retried: the next key wait, or the end, throws
// `OutputError` once the terminal is put back. On a terminal, an end that
// leaves the cursor inside a line adds one CR LF, so that the shell's prompt
// starts a line of its own; to a pipe or file nothing is added.
#ifndef DOTMENU_CONSOLE_TERMINAL_H_
#define DOTMENU_CONSOLE_TERMINAL_H_

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/key_input.h"
#include "console/render.h"

namespace dotmenu {

/// What `clear_screen` writes: SGR 0, then ED 2.
inline constexpr char kClearScreenSequence[] = "\x1b[0m\x1b[2J";

/// What `set_cursor` writes for a zero-based `row` and `column`: CUP.
inline std::string cursor_sequence(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

class TerminalConsole : public Console {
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
  void set_utf8_text(bool utf8) override { renderer_.set_utf8(utf8); }

  /// Writes out everything gathered; returns false once the output has
  /// failed or was given up for an ending signal. Never throws.
  bool flush();
  /// Ends the output: on a terminal a line end when the cursor is inside a
  /// line, then everything gathered; throws as `poll_key` does.
  void finish_output() override;
  /// Forgets the output gathered and not yet written.
  void discard_output();
  /// Puts the terminal back exactly as it was found; safe to call twice.
  void restore();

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
  // What has become of the output.
  enum class OutputState {
    kWriting,    // every write so far went out
    kFailed,     // a write failed (`out_errno_`): the rest is dropped
    kAbandoned,  // an ending signal came while a write waited: the rest is dropped
  };

  void restore_modes(int when);
  void begin_keys();
  void enter_raw();
  void act_on_signals();
  void resume();
  void redraw();
  void record_screen();
  bool read_input(int timeout_ms);
  int take_key();
  void check_output();
  void write_all(const char* bytes, std::size_t n);
  bool wait_writable();
  bool act_on_signals_while_writing();
  void write_gathered();

  int in_fd_;
  int out_fd_;
  bool is_tty_ = false;        // standard input is a terminal, its modes saved in `saved_`
  bool out_is_tty_ = false;    // standard output is a terminal: a stop and go redraws it
  bool raw_ = false;           // raw mode is on now
  bool keys_begun_ = false;    // the first key wait has put raw mode and the signal watch in place
  termios saved_{};            // the modes found at start, put back on every way out
  Renderer renderer_;          // turns written bytes into terminal-safe bytes
  std::string out_;            // output gathered since the last write
  OutputState out_state_ = OutputState::kWriting;
  int out_errno_ = 0;          // kFailed: why the write failed
  bool line_start_ = true;     // the output so far leaves the cursor at the start of a line
  bool redraw_due_ = false;    // a stop, go or resize came while a write waited: redraw at the next key wait
  std::string screen_;         // what was written since the last clear, the clear included
  std::size_t screen_from_ = 0;   // where in `out_` the bytes of the current screen begin
  bool screen_cleared_ = false;   // `screen_` begins with a clear
  KeyInput input_;             // key bytes read but not yet taken, and the wait for a sequence
  bool last_extended_ = false; // the last key taken came from a sequence
  EndHandler end_ = nullptr;   // set by the top of the program: the end without a throw
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_H_
