#include "support/binary_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>

namespace dotmenu {

namespace {

// Moves bytes between the child's three pipes until it has closed its
// output and no input is left to give, or the time runs out.
void pump(int in_fd, int out_fd, int err_fd, const std::string& input, ProcessResult& r, int timeout_ms) {
  std::size_t given = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  if (input.empty()) close(in_fd), in_fd = -1;
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buf[65536];
    int* fd_of[2] = {&out_fd, &err_fd};
    std::string* sink_of[2] = {&r.out, &r.err};
    for (int i = 0; i < 2; ++i) {
      if (*fd_of[i] < 0 || fds[i].revents == 0) continue;
      ssize_t got = read(*fd_of[i], buf, sizeof buf);
      if (got > 0) {
        sink_of[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(*fd_of[i]);
        *fd_of[i] = -1;
      }
    }
    if (in_fd >= 0 && fds[2].revents != 0) {
      ssize_t put = write(in_fd, input.data() + given, input.size() - given);
      if (put > 0) given += static_cast<std::size_t>(put);
      if (given == input.size() || (put < 0 && errno != EINTR && errno != EAGAIN)) close(in_fd), in_fd = -1;
    }
  }
  for (int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) close(fd);
  }
}

}  // namespace

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const std::string& cwd, int timeout_ms) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that ends before taking all its keys must not kill us with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  ProcessResult r;
  pump(in[1], out[0], err[0], input, r, timeout_ms);
  if (r.timed_out) kill(pid, SIGKILL);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

bool ends_as_the_program_never_does(const ProcessResult& r) {
  if (r.timed_out) return false;
  if (r.status == 128 + SIGKILL) return true;
  return r.status != 0 && r.status != 2 && r.out.empty() && r.err.empty();
}

bool wine_failed_in_its_end(const ProcessResult& r) {
  // A fault of the Windows program is an exception that wine turns into an
  // exit status; a Linux signal that kills wine's own process, or a line of
  // wine's client on standard error, is wine failing under load.
  return r.status == 128 + SIGSEGV || r.err.find("wine client error") != std::string::npos;
}

const char* dotmenu_binary() { return DOTMENU_BINARY; }

ProcessResult run_dotmenu(const std::vector<std::string>& args, const std::string& keys, const std::string& cwd) {
  std::vector<std::string> argv = {DOTMENU_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult r = run_program(DOTMENU_BINARY, argv, keys, cwd);
  if (kWindowsProgram && (ends_as_the_program_never_does(r) || wine_failed_in_its_end(r))) {
    // Wine itself, very rarely, fails a run at its start or end under load.
    // Such a run is made once more, and said so; a fault of the program
    // that gives this end again still fails its test.
    std::fprintf(stderr, "run_dotmenu: wine run ended with status %d and %zu+%zu bytes written; running it once more\n",
                 r.status, r.out.size(), r.err.size());
    r = run_program(DOTMENU_BINARY, argv, keys, cwd);
  }
  return r;
}

}  // namespace dotmenu
