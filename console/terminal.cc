#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "console/signals.h"

namespace dotmenu {

namespace {

// How long a hung-up terminal's SIGHUP is waited for, once the keyboard has
// ended: the shell passes it on within milliseconds.
constexpr int kHangupSignalWaitMs = 500;

}  // namespace

TerminalConsole::TerminalConsole(int in_fd, int out_fd) : keys_(in_fd), out_(out_fd, *this) {}

TerminalConsole::~TerminalConsole() {
  flush();
  restore();
}

void TerminalConsole::put_char(unsigned char c) { put_bytes(&c, 1); }

void TerminalConsole::put_bytes(const unsigned char* s, std::size_t n) {
  out_.gathered().put(s, n, TerminalOutput::kLimit, [this] {
    out_.write_gathered();
    check_output();
  });
}

void TerminalConsole::clear_screen() { out_.clear_screen(); }

void TerminalConsole::set_cursor(int row, int column) { out_.gathered().set_cursor(row, column); }

int TerminalConsole::poll_key() {
  begin_keys();
  flush();
  check_output();
  out_.note_screen();
  // Reading only when the held bytes run low saves a poll and a read per
  // key of a burst. A signal is still acted on at once, and a sequence that
  // needs more bytes than are held gets what has arrived, as if it had all
  // been read before, so that every key decodes as it would have.
  KeyInput& input = keys_.input();
  bool read = input.runs_low() || signal_waiting() || redraw_due_;
  if (read) read_input(0);
  int key = keys_.take_key();
  if (key == kNoKey && !read && input.pending()) {
    read_input(0);
    key = keys_.take_key();
  }
  return key;
}

bool TerminalConsole::wait_keyboard() {
  begin_keys();
  flush();
  check_output();
  out_.note_screen();
  KeyInput& input = keys_.input();
  if (input.ended()) {
    if (keys_.hung_up()) await_hangup_signal();
    return !input.empty();  // what is left decodes as complete now
  }
  int timeout_ms = input.pending() ? input.wait_ms(std::chrono::steady_clock::now()) : -1;
  if (!read_input(timeout_ms)) input.wait_ran_out();
  return true;
}

int TerminalConsole::read_key_echo() { return read_key_echo_polling(*this, keys_.last_extended()); }

void TerminalConsole::end_program(int status) {
  if (end_ != nullptr) end_(*this, status);
}

void TerminalConsole::finish_output() {
  // The last screen, an error message under it included, as the user is left with it.
  if (out_.is_tty()) {
    flush();
    out_.note_screen();
  }
  out_.gathered().end_line(out_.is_tty());
  flush();
  check_output();
}

// After a write has failed, or been given up for a signal, the key wait
// goes no further: taking keys blind helps nobody. A signal that came with
// the failure (SIGPIPE from a closed pipe) ends the program by itself. A
// terminal that has hung up is no failure: the keys end, as they end when
// its keyboard hangs up.
void TerminalConsole::check_output() {
  if (out_.writing()) return;
  if (out_.hung_up()) {
    keys_.hang_up();
    return;
  }
  if (pending_end_signal() != 0) act_on_signals();
  restore();
  throw OutputError{out_.error()};
}

void TerminalConsole::restore() {
  // Output given up on is not waited for.
  keys_.restore_modes(out_.writing() ? TCSADRAIN : TCSANOW);
}

// Raw mode and the signal watch begin with the first key wait, not at start:
// until then the terminal is as the user left it, so a signal that comes
// while the document loads (from a FIFO that never delivers, say) takes its
// default action and leaves nothing to put back. The watch comes first, so
// that no signal can find raw mode on and nobody to take it off. Without a
// terminal at either end there is nothing to put back or redraw, and the
// signals keep their default actions, as scripts expect.
void TerminalConsole::begin_keys() {
  if (keys_begun_) return;
  keys_begun_ = true;
  if (keys_.is_tty() || out_.is_tty()) {
    watch_signals();
    watch_crashes();
  }
  if (keys_.is_tty()) keys_.enter_raw();
}

void TerminalConsole::act_on_signals() {
  if (redraw_due_) {
    redraw_due_ = false;
    out_.redraw();
  }
  for (int signo = take_signal(); signo != 0; signo = take_signal()) {
    if (signo == SIGCONT) {
      resume();
      continue;
    }
    if (signo == SIGWINCH) {
      out_.redraw();
      continue;
    }
    flush();
    // The shell writes its word of the end ("Terminated") where the cursor
    // is: it must start a line, as after a tidy end.
    if (signo != SIGTSTP) out_.end_line_at_once();
    restore();
    if (signo != SIGTSTP) throw SignalExit{signo};
    stop_process();
    resume();
  }
}

// A terminal that hangs up sends SIGHUP to the leader of its session, the
// shell, which sends it on to its jobs: here it comes a moment after the
// keyboard has ended. It is waited for a little, once, and ends the program
// when it comes; when it never comes (no shell passes it on, or it is
// ignored) the program ends as at the end of its keys.
void TerminalConsole::await_hangup_signal() {
  if (hangup_awaited_ || !hangup_watched()) return;
  hangup_awaited_ = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangupSignalWaitMs);
  while (pending_end_signal() == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{signal_fd(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  if (signal_waiting()) act_on_signals();
}

// After a stop (by Ctrl+Z, or by SIGSTOP, which cannot be caught) the shell
// has had the terminal: its modes and whatever it wrote over the screen.
void TerminalConsole::resume() {
  if (keys_.is_tty()) keys_.enter_raw();
  out_.redraw();
}

// Reads what has arrived, waiting up to `timeout_ms` (-1: for ever) for it
// or for a signal, which is acted on here. Returns false when the wait ran
// out with nothing new.
bool TerminalConsole::read_input(int timeout_ms) {
  // A signal taken while a write waited has emptied the self-pipe already:
  // act on it now, as the wait it would have woken.
  if (redraw_due_) {
    act_on_signals();
    return true;
  }
  KeyArrival w = keys_.wait(timeout_ms);
  if (w.signalled) act_on_signals();
  if (w.timed_out) return false;
  keys_.read_arrived(w);
  return true;
}

// A stop stops the program here and now, and the write goes on once it is
// continued; the screen is drawn again at the next key wait, when this
// write is done. An ending signal gives up the rest of the output; it stays
// pending, and the key wait acts on it.
bool TerminalConsole::signals_while_writing() {
  for (int signo = take_signal(); signo != 0; signo = take_signal()) {
    if (signo == SIGTSTP) {
      // Not after the output drains: it is waiting for a reader.
      keys_.restore_modes(TCSANOW);
      stop_process();
    } else if (signo != SIGCONT && signo != SIGWINCH) {
      return false;
    }
    if (signo != SIGWINCH && keys_.is_tty()) keys_.enter_raw();
    redraw_due_ = true;
  }
  return true;
}

}  // namespace dotmenu
