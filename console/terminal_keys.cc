#include "console/terminal_keys.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "console/signals.h"

namespace dotmenu {

namespace {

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

}  // namespace

TerminalKeys::TerminalKeys(int in_fd) : in_fd_(in_fd), input_(escape_delay_ms(std::getenv("ESCDELAY"))) {
  is_tty_ = isatty(in_fd_) == 1 && tcgetattr(in_fd_, &saved_) == 0;
}

void TerminalKeys::enter_raw() {
  // TCSADRAIN, not TCSAFLUSH: keys typed before the first screen are kept.
  // From a background job this stops the process on SIGTTOU until it is
  // brought to the foreground, as it should.
  if (set_modes(in_fd_, TCSADRAIN, raw_mode_of(saved_))) {
    raw_ = true;
    set_crash_modes(in_fd_, &saved_);
  }
}

void TerminalKeys::restore_modes(int when) {
  if (!raw_) return;
  set_crash_modes(-1, nullptr);
  // A hung-up terminal refuses; there is nothing left to put back then.
  set_modes(in_fd_, when, saved_);
  raw_ = false;
}

KeyArrival TerminalKeys::wait(int timeout_ms) {
  KeyArrival w;
  if (input_.ended() || input_.room() == 0) return w;
  pollfd p[2] = {{in_fd_, POLLIN, 0}, {signal_fd(), POLLIN, 0}};
  int ready = poll(p, signal_fd() >= 0 ? 2 : 1, timeout_ms);
  bool interrupted = ready < 0 && errno == EINTR;
  if (ready < 0 && !interrupted && errno != EAGAIN) input_.end();
  w.signalled = interrupted || (ready > 0 && p[1].revents != 0);
  w.timed_out = ready == 0;
  if (ready > 0) w.revents = p[0].revents;
  return w;
}

void TerminalKeys::read_arrived(const KeyArrival& w) {
  if (w.revents == 0) return;
  if ((w.revents & POLLNVAL) != 0) {
    input_.end();
    return;
  }
  ssize_t got = read(in_fd_, input_.space(), input_.room());
  if (got > 0) {
    input_.added(static_cast<std::size_t>(got));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The end of a pipe or file, a hung-up terminal or an I/O error: no key
    // can come. A terminal that hangs up reports it on the poll (Linux) or
    // on the read (EIO).
    bool hangup = (w.revents & (POLLHUP | POLLERR)) != 0 || (got < 0 && errno == EIO);
    if (is_tty_ && hangup) {
      hang_up();
    } else {
      input_.end();
    }
  }
}

void TerminalKeys::hang_up() {
  hung_up_ = true;
  input_.end_and_drop();
}

int TerminalKeys::take_key() {
  bool extended = false;
  int key = input_.take(std::chrono::steady_clock::now(), extended);
  if (key != kNoKey) last_extended_ = extended;
  return key;
}

}  // namespace dotmenu
