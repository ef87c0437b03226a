// The console on a POSIX terminal. Keys come from standard input: a terminal
// (put in raw mode while the program runs) or a pipe or file. Output goes to
// standard output, gathered and written before each key wait and at the end.
//
// Every escape sequence this console writes:
//   ESC "[0m"          SGR 0, select graphic rendition: default colours
//   ESC "[2J"          ED 2, erase in display: the whole screen
//   ESC "[" r ";" c "H" CUP, cursor position: row r, column c, counted from 1
// Document bytes never reach the terminal raw: the renderer turns every byte
// that a terminal could take as a control into a visible glyph.
#ifndef DOTMENU_CONSOLE_TERMINAL_H_
#define DOTMENU_CONSOLE_TERMINAL_H_

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/render.h"

namespace dotmenu {

class TerminalConsole : public Console {
 public:
  /// Reads keys from `in_fd` and writes to `out_fd`; puts `in_fd` in raw
  /// mode when it is a terminal.
  TerminalConsole(int in_fd, int out_fd);
  /// Writes what is pending and puts the terminal back.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void put_char(unsigned char c) override;
  void clear_screen() override;
  void set_cursor(int row, int column) override;
  int poll_key() override;
  bool wait_keyboard() override;
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { renderer_.set_utf8(utf8); }

  /// Writes out everything gathered; returns false once the output has failed.
  bool flush();
  void finish_output() override { flush(); }
  /// Puts the terminal back exactly as it was found; safe to call twice.
  void restore();

 private:
  using Clock = std::chrono::steady_clock;

  bool read_input(int timeout_ms);
  int take_key();
  int pending_wait_ms() const;
  void write_all(const char* bytes, std::size_t n);

  int in_fd_;
  int out_fd_;
  bool is_tty_ = false;        // standard input is a terminal we put in raw mode
  bool raw_ = false;           // raw mode is on now
  termios saved_{};            // the modes found at start, put back on every way out
  Renderer renderer_;          // turns written bytes into terminal-safe bytes
  std::string out_;            // output gathered since the last write
  bool out_failed_ = false;    // a write failed: the rest is dropped, never retried
  unsigned char in_[512];      // key bytes read but not yet taken
  std::size_t in_len_ = 0;     // how many of `in_` hold bytes
  bool in_ended_ = false;      // the key input has ended
  bool wait_over_ = false;     // the wait for the rest of a pending sequence ran out
  bool pending_ = false;       // `in_` starts with an incomplete sequence
  bool pending_long_ = false;  // ... whose introducer has arrived: the longer wait
  Clock::time_point pending_since_{};  // when that sequence began to arrive
  bool last_extended_ = false; // the last key taken came from a sequence
  int escape_ms_ = 50;         // how long a lone ESC waits for a following byte
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_H_
