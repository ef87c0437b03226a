// pty_run: runs one program on a fresh pseudo-terminal of 80 by 25, the way
// a person at a terminal would, and measures it. It reads everything the
// program writes; once the output holds the text given with --until, it
// waits --wait-ms milliseconds, then types the bytes given with --send.
// It prints one line of figures:
//
//   wall_us=  from just before the fork to the end of the program
//   user_us= sys_us=  the program's CPU time, from wait4
//   maxrss_kb=  the program's peak resident memory, from wait4
//   wait_cpu_us=  CPU time the program used during the --wait-ms pause
//                 (from /proc/PID/schedstat, in nanoseconds; -1 if none)
//   out_bytes=  bytes read from the terminal
//   status=  the exit status, or 128 + the signal
//
//   pty_run [--until TEXT] [--send TEXT] [--wait-ms N] [--timeout-ms N] -- PROGRAM [ARG...]
//
// TEXT may hold \e (Escape), \n, \r and \\.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "console/console.h"
#include "escaped_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string until;       // the output that ends the first screen
  std::string send;        // typed once `until` has been seen
  int wait_ms = 0;         // pause between seeing `until` and typing `send`
  int timeout_ms = 20000;  // the program is killed after this long
  char** program = nullptr;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") {
      if (i + 1 >= argc) return false;
      o.program = argv + i + 1;
      return true;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (word == "--until") {
      o.until = unescape(value);
    } else if (word == "--send") {
      o.send = unescape(value);
    } else if (word == "--wait-ms") {
      o.wait_ms = std::atoi(value);
    } else if (word == "--timeout-ms") {
      o.timeout_ms = std::atoi(value);
    } else {
      return false;
    }
  }
  return false;
}

// The CPU time the process has used so far, in nanoseconds, or -1.
long long cpu_ns_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  if (!(in >> ns)) return -1;
  return ns;
}

long long micros(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; }

[[noreturn]] void run_child(int slave, char** program) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  dup2(slave, 2);
  if (slave > 2) close(slave);
  execvp(program[0], program);
  std::perror(program[0]);
  _exit(127);
}

// Reads what is there; returns false at the end of the output.
bool drain(int master, std::string& seen, long long& bytes, int timeout_ms) {
  pollfd p{master, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  ssize_t got = read(master, buffer, sizeof buffer);
  if (got <= 0) return got < 0 && errno == EINTR;
  bytes += got;
  // Only the tail can still complete the text sought.
  seen.append(buffer, static_cast<std::size_t>(got));
  if (seen.size() > 4096) seen.erase(0, seen.size() - 4096);
  return true;
}

// What the watch of the program saw.
struct Watched {
  long long bytes = 0;         // read from the terminal
  long long wait_cpu_ns = -1;  // the program's CPU time during the pause, or -1
  bool open = true;            // the output had not ended by the deadline
};

// Once the output holds `until`: reads on through the pause, measuring the
// program's CPU time in it, then types `send`.
void pause_then_type(int master, pid_t pid, const Options& o, std::string& seen, Watched& w) {
  long long before = cpu_ns_of(pid);
  Clock::time_point resume = Clock::now() + std::chrono::milliseconds(o.wait_ms);
  while (o.wait_ms > 0 && w.open && Clock::now() < resume) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(resume - Clock::now()).count());
    w.open = drain(master, seen, w.bytes, left > 0 ? left : 0);
  }
  long long after = cpu_ns_of(pid);
  if (before >= 0 && after >= 0) w.wait_cpu_ns = after - before;
  if (!o.send.empty() && write(master, o.send.data(), o.send.size()) < 0) std::perror("write");
}

// Reads the program's output until it ends or the deadline passes, typing on the way.
Watched watch(int master, pid_t pid, const Options& o, Clock::time_point deadline) {
  Watched w;
  std::string seen;
  bool typed = o.until.empty() && o.send.empty();
  while (w.open && Clock::now() < deadline) {
    if (!typed && seen.find(o.until) != std::string::npos) {
      pause_then_type(master, pid, o, seen, w);
      typed = true;
      seen.clear();
    }
    w.open = drain(master, seen, w.bytes, 100);
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: pty_run [--until TEXT] [--send TEXT] [--wait-ms N] [--timeout-ms N] -- PROGRAM [ARG...]\n");
    return 2;
  }
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = dotmenu::Console::kRows;
  size.ws_col = dotmenu::Console::kColumns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 2;
  }
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    run_child(slave, o.program);
  }
  close(slave);
  Watched w = watch(master, pid, o, start + std::chrono::milliseconds(o.timeout_ms));
  if (w.open) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  long long wall_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  close(master);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("wall_us=%lld user_us=%lld sys_us=%lld maxrss_kb=%ld wait_cpu_us=%lld out_bytes=%lld status=%d%s\n",
              wall_us, micros(usage.ru_utime), micros(usage.ru_stime), usage.ru_maxrss,
              w.wait_cpu_ns < 0 ? -1 : w.wait_cpu_ns / 1000, w.bytes, code, w.open ? " timed_out=1" : "");
  return w.open ? 1 : 0;
}
