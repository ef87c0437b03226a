// spawn_run: whole-process timing without a terminal. Runs each COMMAND in
// turn, ROUNDS times over, each one started with posix_spawn, its standard
// input a pipe that holds the --input bytes and then ends, its standard
// output a pipe this program reads to the end, its standard error
// /dev/null. It prints one line per run:
//
//   round=R command=K wall_ns=N cpu_us=C out_bytes=B status=S
//
// wall_ns runs from just before posix_spawn to the end of the reaped
// process; cpu_us is its user and system time from wait4; K counts the
// commands from 0; S is the exit status, or 128 + the signal. Pin it to one
// core (taskset) so that every process runs there.
//
//   spawn_run [--rounds N] [--input TEXT] -- COMMAND [ARG...] [-- COMMAND [ARG...]]...
//
// TEXT may hold \e (Escape), \n, \r and \\. Each COMMAND is a path; PATH is
// not searched.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "escaped_text.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  long long wall_ns = 0;
  long long cpu_us = 0;
  long long out_bytes = 0;
  int status = -1;
};

// Reads `fd` to its end, counting the bytes.
long long drain(int fd) {
  static char buf[1 << 16];
  long long total = 0;
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) {
      total += got;
    } else if (got == 0 || errno != EINTR) {
      return total;
    }
  }
}

// One run of `argv`. The input is in its pipe before the start: the
// program finds it, then the end of its input, as a script that has
// written all its keys and closed the pipe gives them.
Run run_once(std::vector<char*>& argv, const std::string& input) {
  Run r;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return r;
  if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return r;
  close(in[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, in[0]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  auto start = Clock::now();
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (failed == 0) {
    r.out_bytes = drain(out[0]);
    int st = 0;
    rusage usage{};
    while (wait4(pid, &st, 0, &usage) < 0 && errno == EINTR) {
    }
    auto micros = [](const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; };
    r.cpu_us = micros(usage.ru_utime) + micros(usage.ru_stime);
    r.wall_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  close(out[0]);
  return r;
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: spawn_run [--rounds N] [--input TEXT] -- COMMAND [ARG...] [-- COMMAND [ARG...]]...\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1;
  std::string input;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (i + 1 >= argc) usage();
    if (std::strcmp(argv[i], "--rounds") == 0) {
      rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--input") == 0) {
      input = unescape(argv[++i]);
    } else {
      usage();
    }
  }
  std::vector<std::vector<char*>> commands;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  if (commands.empty() || rounds < 1) usage();
  for (auto& command : commands) {
    if (command.empty()) usage();
    command.push_back(nullptr);
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      Run r = run_once(commands[k], input);
      std::printf("round=%d command=%zu wall_ns=%lld cpu_us=%lld out_bytes=%lld status=%d\n", round, k, r.wall_ns,
                  r.cpu_us, r.out_bytes, r.status);
    }
  }
  return 0;
}
