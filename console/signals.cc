#include "console/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace dotmenu {

namespace {

// The signals after which the program puts the terminal back and ends:
// every one whose default action ends the process, but the crashes below
// and SIGXFSZ, which `main` ignores. The real-time signals join them at run
// time, since the C library decides where they begin.
constexpr int kEndSignals[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Calls `f` with every ending signal.
template <class F>
void for_each_end_signal(F f) {
  for (int s : kEndSignals) f(s);
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
}
// The signals of a fault, after which the program cannot go on.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
// The alternate stack of the crash handlers: a stack overflow leaves no room
// on the ordinary one. Static, since a crash may come when memory is short.
constexpr std::size_t kCrashStackSize = 64 * 1024;
alignas(16) unsigned char crash_stack[kCrashStackSize];
bool crashes_watched = false;
// What the crash handler puts back: the modes, valid while `crash_fd` >= 0.
termios crash_modes{};
volatile sig_atomic_t crash_fd = -1;
// The terminal that the crash handler ends a line on, or -1.
volatile sig_atomic_t crash_line_end_fd = -1;
// The line the crash handler writes on standard error, valid while `crash_note_length` > 0.
const char* crash_note = nullptr;
volatile sig_atomic_t crash_note_length = 0;

int pipe_read = -1;   // polled by the key wait
int pipe_write = -1;  // written by the handler
bool watching = false;
bool hangup_is_watched = false;  // SIGHUP has the handler

// What the handler notes; the key wait reads and clears it.
volatile sig_atomic_t end_signal = 0;   // the first ending signal that came
volatile sig_atomic_t stop_wanted = 0;  // SIGTSTP came and no SIGCONT after it
volatile sig_atomic_t continued = 0;    // SIGCONT came
volatile sig_atomic_t resized = 0;      // SIGWINCH came

void on_signal(int signo) {
  int saved_errno = errno;
  if (signo == SIGTSTP) {
    stop_wanted = 1;
  } else if (signo == SIGCONT) {
    stop_wanted = 0;
    continued = 1;
  } else if (signo == SIGWINCH) {
    resized = 1;
  } else if (end_signal == 0) {
    end_signal = signo;
  }
  // The pipe never blocks: when it is full, a wake-up is waiting already.
  unsigned char byte = static_cast<unsigned char>(signo);
  ssize_t unused = write(pipe_write, &byte, 1);
  (void)unused;
  errno = saved_errno;
}

// Runs on the alternate stack. tcsetattr and raise are async-signal-safe;
// TCSANOW, since output that cannot drain must not keep the process alive.
// SA_RESETHAND has put the default action back and SA_NODEFER lets the
// signal through at once, so raise ends the process here, with a core dump
// where the system keeps them; a fault would also recur on return.
void on_crash(int signo) {
  // The line end first, so that the shell's word of the crash starts a line;
  // only when the terminal takes it at once, since a stalled output must not
  // keep a crashed process alive.
  int end_fd = crash_line_end_fd;
  pollfd out{end_fd, POLLOUT, 0};
  if (end_fd >= 0 && poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0) {
    ssize_t unused = write(end_fd, "\r\n", 2);
    (void)unused;
  }
  int fd = crash_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &crash_modes);
  std::size_t n = static_cast<std::size_t>(crash_note_length);
  if (n > 0) {
    ssize_t unused = write(STDERR_FILENO, crash_note, n);
    (void)unused;
  }
  raise(signo);
}

void set_action(int signo, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  if (handler == on_signal) {
    // One handler at a time: a signal that comes meanwhile waits for this
    // one to return, and is then noted in its turn. No SA_RESTART: a write
    // blocked on a stalled reader must give way to the signal. The key
    // wait's poll loops on EINTR; the loader's reads are over before the
    // handlers come.
    for_each_end_signal([&](int s) { sigaddset(&sa.sa_mask, s); });
    sigaddset(&sa.sa_mask, SIGTSTP);
    sigaddset(&sa.sa_mask, SIGCONT);
    sigaddset(&sa.sa_mask, SIGWINCH);
  } else if (handler == on_crash) {
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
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

// The program's own descriptors stay clear of 0, 1 and 2, even when one of
// those was closed: a pipe made there would be taken for a standard stream.
constexpr int kFirstOwnDescriptor = 3;

int above_standard(int fd) {
  if (fd >= kFirstOwnDescriptor) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstOwnDescriptor);
  close(fd);
  return moved;
}

bool make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (int& fd : fds) fd = above_standard(fd);
  if (fds[0] < 0 || fds[1] < 0) {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
    return false;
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
  hangup_is_watched = !was_ignored(SIGHUP);
  for_each_end_signal([](int s) {
    if (!was_ignored(s)) set_action(s, on_signal);
  });
  if (!was_ignored(SIGTSTP)) set_action(SIGTSTP, on_signal);
  set_action(SIGCONT, on_signal);
  set_action(SIGWINCH, on_signal);
  return true;
}

void watch_crashes() {
  if (crashes_watched) return;
  crashes_watched = true;
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
  for (int s : kCrashSignals) set_action(s, on_crash);
}

void set_crash_modes(int fd, const termios* saved) {
  // The handler reads the modes only while the descriptor is set.
  crash_fd = -1;
  if (saved == nullptr) return;
  crash_modes = *saved;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_fd = fd;
}

void set_crash_line_end(int fd) { crash_line_end_fd = fd; }

bool hangup_watched() { return hangup_is_watched; }

void set_crash_note(const char* text, std::size_t n) {
  crash_note_length = 0;
  if (text == nullptr) return;
  crash_note = text;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crash_note_length = static_cast<sig_atomic_t>(n);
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
  if (resized != 0) {
    resized = 0;
    return SIGWINCH;
  }
  return 0;
}

bool signal_waiting() { return end_signal != 0 || stop_wanted != 0 || continued != 0 || resized != 0; }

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
