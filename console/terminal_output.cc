#include "console/terminal_output.h"

#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/sequences.h"
#include "console/signals.h"

namespace dotmenu {

namespace {

// Each write waits until the output can take it and then gives at most
// this much, which a pipe takes whole without blocking; so a signal never
// finds the program stuck inside a write.
constexpr std::size_t kWriteChunk = PIPE_BUF;

}  // namespace

TerminalOutput::TerminalOutput(int out_fd, WriteWaits& waits) : out_fd_(out_fd), waits_(waits) {
  gathered_.text().reserve(kLimit);
  is_tty_ = isatty(out_fd_) == 1;
}

void TerminalOutput::clear_screen() {
  screen_shown_ = true;
  size_.new_screen();
  screen_.clear(gathered_.clear_screen());
}

bool TerminalOutput::flush() {
  gathered_.settle();
  write_gathered();
  return writing();
}

void TerminalOutput::write_gathered() {
  std::string& text = gathered_.text();
  if (!text.empty()) {
    write_all(text.data(), text.size());
    // Only a terminal is ever redrawn, so only for one is the screen kept.
    if (is_tty_) screen_.record(text);
    screen_changed_ = true;
  }
  text.clear();
  screen_.written();
  // What a crash leaves: the cursor where the bytes written so far put it.
  if (is_tty_) set_crash_line_end(writing() && !gathered_.at_line_start() ? out_fd_ : -1);
}

void TerminalOutput::end_line_at_once() {
  if (!is_tty_ || !writing()) return;
  gathered_.end_line(true);
  std::string& text = gathered_.text();
  pollfd p{out_fd_, POLLOUT, 0};
  if (!text.empty() && poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
    ssize_t unused = write(out_fd_, text.data(), text.size());
    (void)unused;
  }
  text.clear();
  set_crash_line_end(-1);
}

void TerminalOutput::discard() {
  gathered_.discard();
  screen_.written();
}

// A resize or a stop may have changed the terminal's size: it is read again
// for the screen drawn anew.
void TerminalOutput::redraw() {
  if (!is_tty_) return;
  size_known_ = false;
  flush();
  if (!screen_.cleared()) {
    std::string start = std::string(kClearScreenSequence) + cursor_sequence(0, 0);
    write_all(start.data(), start.size());
  }
  write_all(screen_.text().data(), screen_.text().size());
}

// Called at each key wait and at the end, with everything written: what the
// user has in front of them then. A size of 0 is a terminal that does not
// know its size (a serial line, say), which tells nothing.
void TerminalOutput::note_screen() {
  if (!is_tty_ || !screen_shown_) return;
  if (!size_known_) {
    size_known_ = true;
    screen_changed_ = true;
    winsize size{};
    bool known = ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0;
    rows_ = known ? size.ws_row : 0;
    columns_ = known ? size.ws_col : 0;
  }
  if (!screen_changed_ || rows_ == 0) return;
  screen_changed_ = false;
  size_.saw(hidden_for_size(screen_.text(), rows_, columns_), rows_, columns_);
}

void TerminalOutput::write_all(const char* bytes, std::size_t n) {
  while (n > 0 && writing()) {
    if (!wait_writable()) return;
    ssize_t put = write(out_fd_, bytes, std::min(n, kWriteChunk));
    if (put > 0) {
      bytes += put;
      n -= static_cast<std::size_t>(put);
    } else if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      // A full disk, a closed pipe or terminal: report it, never loop on it.
      // A terminal that has hung up refuses every write with EIO.
      errno_ = put < 0 ? errno : EIO;
      state_ = is_tty_ && put < 0 && errno_ == EIO ? State::kHungUp : State::kFailed;
    }
  }
}

// Waits until the output can take a write, leaving the signals that come
// meanwhile to the owner. Returns false when an ending signal came: the
// output is then given up. Without the signal watch the signals keep their
// default actions, which need no help. O_NONBLOCK is never set on the
// output, which the shell and other processes share.
bool TerminalOutput::wait_writable() {
  if (signal_fd() < 0) return true;
  for (;;) {
    pollfd p[2] = {{out_fd_, POLLOUT, 0}, {signal_fd(), POLLIN, 0}};
    int ready = poll(p, 2, -1);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) return true;  // the write reports it
    if ((ready < 0 || p[1].revents != 0) && !waits_.signals_while_writing()) {
      state_ = State::kAbandoned;
      return false;
    }
    if (ready > 0 && p[0].revents != 0) return true;
  }
}

}  // namespace dotmenu
