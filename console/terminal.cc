#include "console/terminal.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/keys.h"
#include "console/signals.h"

namespace dotmenu {

namespace {

// Output is written in one piece at each key wait, or sooner once this much has gathered.
constexpr std::size_t kOutputLimit = 64 * 1024;
// Each write waits until the output can take it and then gives at most
// this much, which a pipe takes whole without blocking; so a signal never
// finds the program stuck inside a write.
constexpr std::size_t kWriteChunk = PIPE_BUF;
// The record of a screen that is never cleared keeps at most this much; the
// largest page of the largest document stays far below it.
constexpr std::size_t kScreenLimit = 1024 * 1024;

// The raw mode: keys one at a time, unechoed, untranslated; Ctrl+C, Ctrl+Z
// and Ctrl+backslash keep their signals; output goes out exactly as written.
termios raw_mode_of(termios t) {
  t.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_cflag = (t.c_cflag & ~CSIZE) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// tcsetattr may wait for output to drain, and a signal may cut that short.
bool set_modes(int fd, int when, const termios& t) {
  for (;;) {
    if (tcsetattr(fd, when, &t) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The size the screens are made for; a smaller terminal hides some of their rows.
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TerminalConsole::TerminalConsole(int in_fd, int out_fd)
    : in_fd_(in_fd), out_fd_(out_fd), input_(escape_delay_ms(std::getenv("ESCDELAY"))) {
  output_.text().reserve(kOutputLimit);
  is_tty_ = isatty(in_fd_) == 1 && tcgetattr(in_fd_, &saved_) == 0;
  out_is_tty_ = isatty(out_fd_) == 1;
}

TerminalConsole::~TerminalConsole() {
  flush();
  restore();
}

void TerminalConsole::put_char(unsigned char c) { put_bytes(&c, 1); }

void TerminalConsole::put_bytes(const unsigned char* s, std::size_t n) {
  output_.put(s, n, kOutputLimit, [this] {
    write_gathered();
    check_output();
  });
}

void TerminalConsole::clear_screen() {
  screen_shown_ = true;
  screen_.clear();
  screen_from_ = output_.clear_screen();
  screen_cleared_ = true;
}

void TerminalConsole::set_cursor(int row, int column) { output_.set_cursor(row, column); }

int TerminalConsole::poll_key() {
  begin_keys();
  flush();
  check_output();
  note_size();
  // Reading only when the held bytes run low saves a poll and a read per
  // key of a burst. A signal is still acted on at once, and a sequence that
  // needs more bytes than are held gets what has arrived, as if it had all
  // been read before, so that every key decodes as it would have.
  bool read = input_.runs_low() || signal_waiting() || redraw_due_;
  if (read) read_input(0);
  int key = take_key();
  if (key == kNoKey && !read && input_.pending()) {
    read_input(0);
    key = take_key();
  }
  return key;
}

bool TerminalConsole::wait_keyboard() {
  begin_keys();
  flush();
  check_output();
  note_size();
  if (input_.ended()) return !input_.empty();  // what is left decodes as complete now
  int timeout_ms = input_.pending() ? input_.wait_ms(std::chrono::steady_clock::now()) : -1;
  if (!read_input(timeout_ms)) input_.wait_ran_out();
  return true;
}

int TerminalConsole::read_key_echo() { return read_key_echo_polling(*this, last_extended_); }

void TerminalConsole::end_program(int status) {
  if (end_ != nullptr) end_(*this, status);
}

bool TerminalConsole::flush() {
  output_.settle();
  write_gathered();
  return out_state_ == OutputState::kWriting;
}

void TerminalConsole::finish_output() {
  output_.end_line(out_is_tty_);
  flush();
  check_output();
}

void TerminalConsole::discard_output() {
  output_.discard();
  screen_from_ = 0;
}

// After a write has failed, or been given up for a signal, the key wait
// goes no further: taking keys blind helps nobody. A signal that came with
// the failure (SIGPIPE from a closed pipe) ends the program by itself.
void TerminalConsole::check_output() {
  if (out_state_ == OutputState::kWriting) return;
  if (pending_end_signal() != 0) act_on_signals();
  restore();
  throw OutputError{out_errno_};
}

void TerminalConsole::write_gathered() {
  std::string& text = output_.text();
  if (!text.empty()) {
    write_all(text.data(), text.size());
    // Only a terminal is ever redrawn, so only for one is the screen kept.
    if (out_is_tty_) record_screen();
  }
  text.clear();
  screen_from_ = 0;
}

void TerminalConsole::restore() {
  // Output given up on is not waited for.
  restore_modes(out_state_ == OutputState::kWriting ? TCSADRAIN : TCSANOW);
}

void TerminalConsole::restore_modes(int when) {
  if (!raw_) return;
  set_crash_modes(-1, nullptr);
  // A hung-up terminal refuses; there is nothing left to put back then.
  set_modes(in_fd_, when, saved_);
  raw_ = false;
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
  if (is_tty_ || out_is_tty_) watch_signals();
  if (is_tty_) {
    watch_crashes();
    enter_raw();
  }
}

void TerminalConsole::enter_raw() {
  // TCSADRAIN, not TCSAFLUSH: keys typed before the first screen are kept.
  // From a background job this stops the process on SIGTTOU until it is
  // brought to the foreground, as it should.
  if (set_modes(in_fd_, TCSADRAIN, raw_mode_of(saved_))) {
    raw_ = true;
    set_crash_modes(in_fd_, &saved_);
  }
}

void TerminalConsole::act_on_signals() {
  if (redraw_due_) {
    redraw_due_ = false;
    redraw();
  }
  for (int signo = take_signal(); signo != 0; signo = take_signal()) {
    if (signo == SIGCONT) {
      resume();
      continue;
    }
    if (signo == SIGWINCH) {
      redraw();
      continue;
    }
    flush();
    restore();
    if (signo != SIGTSTP) throw SignalExit{signo};
    stop_process();
    resume();
  }
}

// After a stop (by Ctrl+Z, or by SIGSTOP, which cannot be caught) the shell
// has had the terminal: its modes and whatever it wrote over the screen.
void TerminalConsole::resume() {
  if (is_tty_) enter_raw();
  redraw();
}

// A resize or a stop may have changed the terminal's size: it is read again
// for the screen drawn anew.
void TerminalConsole::redraw() {
  if (!out_is_tty_) return;
  size_known_ = false;
  note_size();
  flush();
  if (!screen_cleared_) {
    std::string start = std::string(kClearScreenSequence) + cursor_sequence(0, 0);
    write_all(start.data(), start.size());
  }
  write_all(screen_.data(), screen_.size());
}

// Reads the size of the terminal that shows the screen, once per resize or
// stop (each redraws), and keeps the smallest rows and columns seen. A size
// of 0 is a terminal that does not know its size (a serial line, say),
// which tells nothing.
void TerminalConsole::note_size() {
  if (!out_is_tty_ || !screen_shown_ || size_known_) return;
  size_known_ = true;
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  int rows = size.ws_row;
  int columns = size.ws_col;
  if (smallest_rows_ != 0 && rows >= smallest_rows_ && columns >= smallest_columns_) return;
  if (smallest_rows_ == 0 || rows < smallest_rows_) smallest_rows_ = rows;
  if (smallest_columns_ == 0 || columns < smallest_columns_) smallest_columns_ = columns;
  if (smallest_rows_ >= kScreenRows && smallest_columns_ >= kScreenColumns) return;
  set_crash_note(nullptr, 0);
  int n = std::snprintf(size_note_, sizeof size_note_,
                        "dotmenu: the terminal had %d rows and %d columns; screens need %d rows and %d columns, "
                        "so some rows were out of sight\n",
                        smallest_rows_, smallest_columns_, kScreenRows, kScreenColumns);
  size_note_length_ = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof size_note_ - 1) : 0;
  set_crash_note(size_note_, size_note_length_);
}

// Keeps what the gathered output adds to the current screen. Past the limit only the last
// part stays, from the start of a line (or failing that, of a character),
// so that the redraw shows the same last rows.
void TerminalConsole::record_screen() {
  screen_.append(output_.text(), screen_from_, std::string::npos);
  if (screen_.size() <= kScreenLimit) return;
  std::size_t from = screen_.find('\n', screen_.size() - kScreenLimit / 2);
  if (from != std::string::npos) {
    ++from;
  } else {
    from = screen_.size() - kScreenLimit / 2;
    while (from < screen_.size() && is_utf8_continuation(screen_[from])) ++from;
  }
  screen_.erase(0, from);
  screen_cleared_ = false;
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
  if (input_.ended() || input_.room() == 0) return true;
  pollfd p[2] = {{in_fd_, POLLIN, 0}, {signal_fd(), POLLIN, 0}};
  int ready = poll(p, signal_fd() >= 0 ? 2 : 1, timeout_ms);
  bool interrupted = ready < 0 && errno == EINTR;
  if (ready < 0 && !interrupted && errno != EAGAIN) input_.end();
  if (interrupted || (ready > 0 && p[1].revents != 0)) act_on_signals();
  if (ready == 0) return false;
  if (ready < 0 || p[0].revents == 0) return true;
  if ((p[0].revents & POLLNVAL) != 0) {
    input_.end();
    return true;
  }
  ssize_t got = read(in_fd_, input_.space(), input_.room());
  if (got > 0) {
    input_.added(static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The end of a pipe or file, a hung-up terminal or an I/O error: no key can come.
    input_.end();
  }
  return true;
}

// Takes the first key from the input buffer, or none while a sequence that
// has not fully arrived may still grow.
int TerminalConsole::take_key() {
  bool extended = false;
  int key = input_.take(std::chrono::steady_clock::now(), extended);
  if (key != kNoKey) last_extended_ = extended;
  return key;
}

void TerminalConsole::write_all(const char* bytes, std::size_t n) {
  while (n > 0 && out_state_ == OutputState::kWriting) {
    if (!wait_writable()) return;
    ssize_t put = write(out_fd_, bytes, std::min(n, kWriteChunk));
    if (put > 0) {
      bytes += put;
      n -= static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      // A full disk, a closed pipe or terminal: report it, never loop on it.
      out_errno_ = put < 0 ? errno : EIO;
      out_state_ = OutputState::kFailed;
    }
  }
}

// Waits until the output can take a write, acting on the signals that come
// meanwhile. Returns false when an ending signal came: the output is then
// given up. Without the signal watch the signals keep their default
// actions, which need no help. O_NONBLOCK is never set on the output,
// which the shell and other processes share.
bool TerminalConsole::wait_writable() {
  if (signal_fd() < 0) return true;
  for (;;) {
    pollfd p[2] = {{out_fd_, POLLOUT, 0}, {signal_fd(), POLLIN, 0}};
    int ready = poll(p, 2, -1);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) return true;  // the write reports it
    if ((ready < 0 || p[1].revents != 0) && !act_on_signals_while_writing()) return false;
    if (ready > 0 && p[0].revents != 0) return true;
  }
}

// A stop stops the program here and now, and the write goes on once it is
// continued; the screen is drawn again at the next key wait, when this
// write is done. An ending signal gives up the rest of the output; it stays
// pending, and the key wait acts on it.
bool TerminalConsole::act_on_signals_while_writing() {
  for (int signo = take_signal(); signo != 0; signo = take_signal()) {
    if (signo == SIGTSTP) {
      // Not after the output drains: it is waiting for a reader.
      restore_modes(TCSANOW);
      stop_process();
    } else if (signo != SIGCONT && signo != SIGWINCH) {
      out_state_ = OutputState::kAbandoned;
      return false;
    }
    if (signo != SIGWINCH && is_tty_) enter_raw();
    redraw_due_ = true;
  }
  return true;
}

}  // namespace dotmenu
