#include "console/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace dotmenu {

namespace {

// The signals after which the program puts the terminal back and ends.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

int pipe_read = -1;   // polled by the key wait
int pipe_write = -1;  // written by the handler
bool watching = false;

// What the handler notes; the key wait reads and clears it.
volatile sig_atomic_t end_signal = 0;   // the first ending signal that came
volatile sig_atomic_t stop_wanted = 0;  // SIGTSTP came and no SIGCONT after it
volatile sig_atomic_t continued = 0;    // SIGCONT came

void on_signal(int signo) {
  int saved_errno = errno;
  if (signo == SIGTSTP) {
    stop_wanted = 1;
  } else if (signo == SIGCONT) {
    stop_wanted = 0;
    continued = 1;
  } else if (end_signal == 0) {
    end_signal = signo;
  }
  // The pipe never blocks: when it is full, a wake-up is waiting already.
  unsigned char byte = static_cast<unsigned char>(signo);
  ssize_t unused = write(pipe_write, &byte, 1);
  (void)unused;
  errno = saved_errno;
}

void set_action(int signo, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  if (handler == on_signal) {
    // One handler at a time; SA_RESTART keeps the reads of the loader and
    // of stdio going, and poll, which is never restarted, loops on EINTR.
    for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sigaddset(&sa.sa_mask, SIGCONT);
    sa.sa_flags = SA_RESTART;
  }
  sigaction(signo, &sa, nullptr);
}

bool was_ignored(int signo) {
  struct sigaction old {};
  return sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void unblock(int signo) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool make_pipe() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  pipe_read = fds[0];
  pipe_write = fds[1];
  return true;
}

}  // namespace

bool watch_signals() {
  if (watching) return true;
  if (!make_pipe()) return false;
  watching = true;
  // A signal ignored at start was ignored on purpose (nohup, a background
  // job): it stays so. SIGCONT is always watched, since after any stop the
  // terminal has to be taken again.
  for (int s : kEndSignals) {
    if (!was_ignored(s)) set_action(s, on_signal);
  }
  if (!was_ignored(SIGTSTP)) set_action(SIGTSTP, on_signal);
  set_action(SIGCONT, on_signal);
  return true;
}

int signal_fd() { return pipe_read; }

int take_signal() {
  if (pipe_read < 0) return 0;
  // Empty the pipe before reading the notes: a signal that comes in between
  // leaves its byte behind, and the next wait wakes for it.
  unsigned char drain[64];
  for (;;) {
    ssize_t got = read(pipe_read, drain, sizeof drain);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    break;
  }
  if (end_signal != 0) return end_signal;
  if (stop_wanted != 0) {
    stop_wanted = 0;
    return SIGTSTP;
  }
  if (continued != 0) {
    continued = 0;
    return SIGCONT;
  }
  return 0;
}

int pending_end_signal() { return end_signal; }

void stop_process() {
  set_action(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // Going on: either a SIGCONT woke the process, or the kernel discarded the
  // stop. Either way the caller takes the terminal again, once.
  set_action(SIGTSTP, on_signal);
  continued = 0;
}

void die_of_signal(int signo) {
  set_action(signo, SIG_DFL);
  unblock(signo);
  raise(signo);
  // Only reached when the default action does not end the process.
  _exit(128 + signo);
}

}  // namespace dotmenu
