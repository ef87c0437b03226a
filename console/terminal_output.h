// The output half of the terminal console: standard output, a terminal or a
// pipe or file. What the program writes is rendered and gathered
// (console/output.h), then written in one piece; on a terminal the current
// screen is kept, so that a stop and go or a resize can draw it again, and
// what the terminal's size hides of it is noted for the note of a terminal
// too small.
//
// Each write waits until the output can take it, so that a signal never
// finds the program stuck inside a write; while it waits, the signals that
// come are left to the owner (`WriteWaits`). A write that fails is not
// retried: the rest is dropped, and the owner reports it.
#ifndef DOTMENU_CONSOLE_TERMINAL_OUTPUT_H_
#define DOTMENU_CONSOLE_TERMINAL_OUTPUT_H_

#include <cstddef>
#include <string_view>

#include "console/output.h"
#include "console/terminal_screen.h"

namespace dotmenu {

/// What the output asks of its owner while a write waits for a stalled reader.
class WriteWaits {
 public:
  /// Acts on the signals that came; false when an ending one came, and the
  /// output is then given up.
  virtual bool signals_while_writing() = 0;

 protected:
  ~WriteWaits() = default;
};

class TerminalOutput {
 public:
  /// Output gathered at most this long before it is written.
  static constexpr std::size_t kLimit = 64 * 1024;

  /// Writes to `out_fd`; `waits` acts on the signals that come while a write waits.
  TerminalOutput(int out_fd, WriteWaits& waits);

  /// Standard output is a terminal: a stop and go redraws it.
  bool is_tty() const { return is_tty_; }
  /// The output rendered and gathered since the last write.
  GatheredOutput& gathered() { return gathered_; }
  /// Gathers the clear of the screen, which begins a new screen.
  void clear_screen();

  /// Writes out everything gathered; false once the output has failed or was given up.
  bool flush();
  /// Writes the gathered text as it stands.
  void write_gathered();
  /// Forgets the output gathered and not yet written.
  void discard();
  /// Writes the current screen again, after a clear when its record does
  /// not begin with one; reads the terminal's size again first.
  void redraw();
  /// Notes what the terminal hides of the screen as it is now shown (its
  /// size read once per resize or stop), for the note of a terminal too small.
  void note_screen();

  /// On a terminal, ends the line the cursor is inside, when the terminal
  /// takes the line end at once: before an end by a signal, which must not
  /// wait for a reader that stopped reading.
  void end_line_at_once();

  /// Every write so far went out.
  bool writing() const { return state_ == State::kWriting; }
  /// A write failed because the terminal has hung up: no error, since nobody
  /// is there to read either way.
  bool hung_up() const { return state_ == State::kHungUp; }
  /// Why the write failed, once one has; 0 when the output was given up for a signal.
  int error() const { return errno_; }
  /// The line of a terminal too small for the screens, or empty.
  std::string_view size_note() const { return size_.text(); }

 private:
  // What has become of the output.
  enum class State {
    kWriting,    // every write so far went out
    kFailed,     // a write failed (`errno_`): the rest is dropped
    kAbandoned,  // an ending signal came while a write waited: the rest is dropped
    kHungUp,     // the terminal has hung up: the rest is dropped
  };

  void write_all(const char* bytes, std::size_t n);
  bool wait_writable();

  int out_fd_;
  bool is_tty_ = false;        // standard output is a terminal
  WriteWaits& waits_;          // acts on the signals that come while a write waits
  GatheredOutput gathered_;    // output rendered and gathered since the last write
  State state_ = State::kWriting;
  int errno_ = 0;              // kFailed: why the write failed
  ScreenRecord screen_;        // the current screen, for a redraw
  bool screen_shown_ = false;  // a clear has been written: there is a screen to look at
  bool size_known_ = false;    // the terminal's size has been read since the last resize or stop
  int rows_ = 0;               // the size read; 0 where the terminal does not know it
  int columns_ = 0;
  bool screen_changed_ = false;  // the screen or the size has changed since `note_screen` last looked
  SizeNote size_;              // what was out of sight, and its note
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_TERMINAL_OUTPUT_H_
