// The key half of the terminal console: standard input, a terminal (whose
// modes it saves, puts in raw mode and puts back) or a pipe or file, and the
// key bytes read from it and not yet taken. It waits for keys and for the
// self-pipe of console/signals.h together, but leaves acting on a signal to
// the console.
#ifndef DOTMENU_CONSOLE_TERMINAL_KEYS_H_
#define DOTMENU_CONSOLE_TERMINAL_KEYS_H_

#include <poll.h>
#include <termios.h>

#include "console/key_input.h"

namespace dotmenu {

/// What a wait for keys found.
struct KeyArrival {
  bool signalled = false;  ///< a signal came: the console acts on it before the read
  bool timed_out = false;  ///< the wait ran out with nothing new
  short revents = 0;       ///< what the poll found on the input; 0: nothing to read
};

class TerminalKeys {
 public:
  /// Reads keys from `in_fd`; saves its modes when it is a terminal.
  explicit TerminalKeys(int in_fd);

  /// Standard input is a terminal, its modes saved.
  bool is_tty() const { return is_tty_; }
  /// Puts the terminal in raw mode and gives the crash handlers the modes to put back.
  void enter_raw();
  /// Puts the saved modes back, waiting for the output to drain (`when`,
  /// TCSADRAIN) or not (TCSANOW); nothing when raw mode is off.
  void restore_modes(int when);

  /// Waits up to `timeout_ms` (-1: for ever) for input or for a signal;
  /// nothing is waited for once the input has ended or the buffer is full.
  KeyArrival wait(int timeout_ms);
  /// Reads what `wait` found on the input; a read of nothing, or an error, ends the input.
  void read_arrived(const KeyArrival& w);
  /// Takes the first key held, or `kNoKey` while a sequence that has not
  /// fully arrived may still grow.
  int take_key();
  /// The last key taken came from a sequence: it is echoed as nothing.
  const bool& last_extended() const { return last_extended_; }
  /// The bytes held, their end and the wait for a sequence.
  KeyInput& input() { return input_; }
  /// The terminal has hung up (its keyboard, or its screen: `hang_up`): no
  /// key can come, and those held are dropped.
  bool hung_up() const { return hung_up_; }
  /// The screen has hung up: the keys end as if the keyboard had.
  void hang_up();

 private:
  int in_fd_;
  bool is_tty_ = false;         // standard input is a terminal, its modes saved in `saved_`
  bool raw_ = false;            // raw mode is on now
  termios saved_{};             // the modes found at start, put back on every way out
  KeyInput input_;              // key bytes read but not yet taken, and the wait for a sequence
  bool last_extended_ = false;  // the last key taken came from a sequence
  bool hung_up_ = false;        // the terminal has hung up
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_KEYS_H_
