#include "pty/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "support/utf8.h"

extern char** environ;

namespace dotmenu {

namespace {

// What the job-control parent reports, one record per change.
struct Report {
  int kind;   // a JobEvent::Kind, or kStarted
  int value;  // the program's pid for kStarted, else as JobEvent::value
};
constexpr int kStarted = 100;

// The program's command line and environment, made before the fork so that
// the children only call what is safe after one.
struct Prepared {
  std::string program = DOTMENU_BINARY;
  std::vector<std::string> arg_store;
  std::vector<std::string> env_store;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string cwd;
  bool job_control = true;
  bool closed_stdout = false;
  int stalled_stdout = -1;  // the write end of the stalled output pipe
  std::vector<int> ignored;
  std::string stderr_path;
};

Prepared prepare(const Launch& launch) {
  Prepared p;
  if (!launch.program.empty()) p.program = launch.program;
  p.arg_store.push_back(p.program);
  p.arg_store.insert(p.arg_store.end(), launch.args.begin(), launch.args.end());
  for (char** e = environ; *e != nullptr; ++e) {
    // The test decides the escape delay, whatever the caller's shell says.
    if (std::strncmp(*e, "ESCDELAY=", 9) != 0) p.env_store.push_back(*e);
  }
  p.env_store.insert(p.env_store.end(), launch.env.begin(), launch.env.end());
  for (std::string& a : p.arg_store) p.argv.push_back(a.data());
  p.argv.push_back(nullptr);
  for (std::string& e : p.env_store) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  p.cwd = launch.cwd;
  p.job_control = launch.job_control;
  p.closed_stdout = launch.closed_stdout;
  p.ignored = launch.ignored;
  p.stderr_path = launch.stderr_path;
  return p;
}

// The signals a shell keeps away from itself, and gives back to its jobs.
constexpr int kJobSignals[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGPIPE};

void send_report(int fd, int kind, int value) {
  Report r{kind, value};
  while (write(fd, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void start_program(const Prepared& p) {
  if (p.job_control) {
    // As a shell starts a job: a group of its own, made the foreground
    // group before the program runs (SIGTTOU is still ignored here).
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
  }
  for (int s : kJobSignals) signal(s, SIG_DFL);
  for (int s : p.ignored) signal(s, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT must not leave a core file behind
  if (p.stalled_stdout >= 0) dup2(p.stalled_stdout, 1);
  if (p.closed_stdout) {
    int fds[2];
    if (pipe(fds) == 0) {
      close(fds[0]);
      dup2(fds[1], 1);
      close(fds[1]);
    }
  }
  if (!p.stderr_path.empty()) {
    int err = open(p.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0 || dup2(err, 2) < 0) _exit(126);
  }
  if (!p.cwd.empty() && chdir(p.cwd.c_str()) != 0) _exit(126);
  execve(p.program.c_str(), p.argv.data(), p.envp.data());
  _exit(127);
}

// The session leader of the pseudo-terminal: starts the program once the
// harness has read the modes, then reports every change of its state.
[[noreturn]] void run_parent(const Prepared& p, int go_fd, int report_fd) {
  for (int s : kJobSignals) signal(s, SIG_IGN);
  char go;
  while (read(go_fd, &go, 1) < 0 && errno == EINTR) {
  }
  close(go_fd);
  pid_t child = fork();
  if (child == 0) start_program(p);
  if (p.job_control) setpgid(child, child);
  send_report(report_fd, kStarted, child);
  for (;;) {
    int st = 0;
    if (waitpid(child, &st, WUNTRACED | WCONTINUED) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFSTOPPED(st)) {
      send_report(report_fd, static_cast<int>(JobEvent::Kind::kStopped), WSTOPSIG(st));
    } else if (WIFCONTINUED(st)) {
      send_report(report_fd, static_cast<int>(JobEvent::Kind::kContinued), 0);
    } else if (WIFEXITED(st)) {
      send_report(report_fd, static_cast<int>(JobEvent::Kind::kExited), WEXITSTATUS(st));
      break;
    } else if (WIFSIGNALED(st)) {
      send_report(report_fd, static_cast<int>(JobEvent::Kind::kKilled), WTERMSIG(st));
      break;
    }
  }
  _exit(0);
}

// How many bytes at the end of `bytes` begin a UTF-8 character that has not
// arrived whole: a lead byte and fewer continuation bytes than it announces.
std::size_t incomplete_utf8_tail(const std::string& bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

constexpr int kRecheckMs = 10;

int ms_until(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string describe(const JobEvent& e) {
  switch (e.kind) {
    case JobEvent::Kind::kNone:
      return "no change in time";
    case JobEvent::Kind::kStopped:
      return "stopped by signal " + std::to_string(e.value);
    case JobEvent::Kind::kContinued:
      return "continued";
    case JobEvent::Kind::kExited:
      return "exited " + std::to_string(e.value);
    case JobEvent::Kind::kKilled:
      return "killed by signal " + std::to_string(e.value);
  }
  return "?";
}

std::string modes_text(const termios& t) {
  char head[64];
  std::snprintf(head, sizeof head, "%x:%x:%x:%x", static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag));
  std::string s = head;
  for (int i = 0; i < NCCS; ++i) {
    char cc[8];
    std::snprintf(cc, sizeof cc, ":%x", static_cast<unsigned>(t.c_cc[i]));
    s += cc;
  }
  s += ":" + std::to_string(cfgetispeed(&t)) + ":" + std::to_string(cfgetospeed(&t));
  return s;
}

PtySession::PtySession(const Launch& launch) {
  // A program that dies before taking its keys must not take the harness with it.
  signal(SIGPIPE, SIG_IGN);
  Prepared p = prepare(launch);
  if (launch.stalled_stdout) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      fcntl(fds[1], F_SETPIPE_SZ, 4096);
      stalled_ = fds[0];
      p.stalled_stdout = fds[1];
    }
  }
  int go[2], rep[2];
  if (pipe2(go, O_CLOEXEC) != 0 || pipe2(rep, O_CLOEXEC) != 0) {
    failure_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  winsize size{static_cast<unsigned short>(launch.rows), static_cast<unsigned short>(launch.columns), 0, 0};
  int master = -1;
  pid_t leader = forkpty(&master, nullptr, nullptr, &size);
  if (leader == 0) {
    close(go[1]);
    close(rep[0]);
    run_parent(p, go[0], rep[1]);
  }
  close(go[0]);
  close(rep[1]);
  if (p.stalled_stdout >= 0) close(p.stalled_stdout);
  reports_ = rep[0];
  if (leader < 0) {
    failure_ = std::string("no pseudo-terminal (forkpty): ") + std::strerror(errno);
    close(go[1]);
    return;
  }
  parent_ = leader;
  master_ = master;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || tcgetattr(slave_, &before_) != 0) failure_ = "cannot read the pseudo-terminal's modes";
  vt_ = vterm_new(Console::kRows, Console::kColumns);
  vterm_set_utf8(vt_, 1);
  vt_screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(vt_screen_, 1);

  // Typed before the program runs: it waits in the terminal's line buffer.
  if (!launch.type_ahead.empty()) type(launch.type_ahead);
  // The modes are read; now the parent may start the program.
  while (write(go[1], "g", 1) < 0 && errno == EINTR) {
  }
  close(go[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (pid_ <= 0 && ms_until(deadline) > 0) {
    pollfd r{reports_, POLLIN, 0};
    if (poll(&r, 1, ms_until(deadline)) > 0) read_reports();
    if ((r.revents & POLLHUP) != 0 && pid_ <= 0) break;
  }
  if (pid_ <= 0 && failure_.empty()) failure_ = "the job-control parent did not start the program";
  if (!failure_.empty()) pid_ = -1;
}

PtySession::~PtySession() {
  read_reports();
  if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
  if (reports_ >= 0) {
    // Wait for the parent's last report, so that the program is gone for sure.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (reports_ >= 0 && pid_ > 0 && !ended_ && ms_until(deadline) > 0) {
      pollfd r{reports_, POLLIN, 0};
      if (poll(&r, 1, ms_until(deadline)) <= 0 || (r.revents & POLLIN) == 0) break;
      read_reports();
    }
    if (reports_ >= 0) close(reports_);
  }
  for (int fd : {master_, slave_, stalled_}) {
    if (fd >= 0) close(fd);
  }
  if (parent_ > 0) waitpid(parent_, nullptr, 0);
  if (vt_ != nullptr) vterm_free(vt_);
}

std::chrono::steady_clock::time_point PtySession::type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t put = write(master_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    } else {
      pump(1);  // the program's output may have to drain first
    }
  }
  return std::chrono::steady_clock::now();
}

void PtySession::pump(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    pollfd fds[2] = {{master_quiet_ ? -1 : master_, POLLIN, 0}, {reports_, POLLIN, 0}};
    if (poll(fds, 2, ms_until(deadline)) <= 0) continue;
    if (fds[0].revents != 0) read_output();
    if (fds[1].revents != 0) read_reports();
  } while (ms_until(deadline) > 0);
}

bool PtySession::wait_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (ms_until(deadline) == 0) return false;
    // A condition that no output of the terminal wakes (bytes waiting in a
    // stalled pipe, say) is looked at again every few milliseconds.
    pollfd fds[2] = {{master_quiet_ ? -1 : master_, POLLIN, 0}, {reports_, POLLIN, 0}};
    if (poll(fds, 2, std::min(ms_until(deadline), kRecheckMs)) <= 0) continue;
    if (fds[0].revents != 0) read_output();
    if (fds[1].revents != 0) read_reports();
  }
  return true;
}

bool PtySession::wait_row(int r, std::string_view text, int timeout_ms) {
  return wait_until([&] { return row(r) == text; }, timeout_ms);
}

JobEvent PtySession::wait_event(int timeout_ms) {
  wait_until([&] { return !events_.empty(); }, timeout_ms);
  if (events_.empty()) return JobEvent{};
  JobEvent e = events_.front();
  events_.pop_front();
  if (e.kind == JobEvent::Kind::kExited || e.kind == JobEvent::Kind::kKilled) drain_output();
  return e;
}

void PtySession::read_output() {
  if (master_ < 0) return;
  char buf[4096];
  ssize_t got = read(master_, buf, sizeof buf);
  if (got < 0 && errno != EINTR && errno != EAGAIN) master_quiet_ = true;
  if (got <= 0) return;
  transcript_.append(buf, static_cast<std::size_t>(got));
  // libvterm decodes each write on its own: a character cut in two by the
  // end of a read would show as two U+FFFD, so its first bytes wait for the rest.
  std::string input = held_utf8_ + std::string(buf, static_cast<std::size_t>(got));
  std::size_t keep = incomplete_utf8_tail(input);
  held_utf8_ = input.substr(input.size() - keep);
  vterm_input_write(vt_, input.data(), input.size() - keep);
}

// Once the program has ended, all it wrote is waiting on the master side.
void PtySession::drain_output() {
  for (;;) {
    pollfd p{master_quiet_ ? -1 : master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
    read_output();
  }
}

void PtySession::read_reports() {
  if (reports_ < 0) return;
  for (;;) {
    pollfd r{reports_, POLLIN, 0};
    if (poll(&r, 1, 0) <= 0) return;
    Report rep{};
    // Each record is one write of less than PIPE_BUF bytes: it arrives whole.
    if ((r.revents & POLLIN) == 0 || read(reports_, &rep, sizeof rep) != sizeof rep) {
      // The parent has gone: nothing more will be reported.
      close(reports_);
      reports_ = -1;
      return;
    }
    if (rep.kind == kStarted) {
      pid_ = rep.value;
      continue;
    }
    JobEvent e{static_cast<JobEvent::Kind>(rep.kind), rep.value, std::chrono::steady_clock::now()};
    if (e.kind == JobEvent::Kind::kExited || e.kind == JobEvent::Kind::kKilled) ended_ = true;
    events_.push_back(e);
  }
}

std::string PtySession::row(int r) const {
  std::string text;
  for (int col = 0; col < Console::kColumns; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vt_screen_, VTermPos{r, col}, &cell);
    if (cell.chars[0] == 0) {
      text.push_back(' ');
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) text += utf8_of(cell.chars[i]);
    if (cell.width > 1) col += cell.width - 1;
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> PtySession::screen() const {
  std::vector<std::string> rows;
  for (int r = 0; r < Console::kRows; ++r) rows.push_back(row(r));
  return rows;
}

std::string PtySession::screen_dump() const {
  std::ostringstream out;
  out << "screen, cursor at " << cursor().first << "," << cursor().second << ":\n";
  for (int r = 0; r < Console::kRows; ++r) out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  return out.str();
}

std::pair<int, int> PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void PtySession::blank_screen() {
  vterm_screen_reset(vt_screen_, 1);
  vterm_input_write(vt_, "\x1b[2J", 4);
}

termios PtySession::modes() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

void PtySession::set_modes(const termios& t) { tcsetattr(slave_, TCSANOW, &t); }

double PtySession::cpu_seconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream fields(line.substr(close_paren + 1));
  // After the name: state (field 3) ... utime (field 14), stime (field 15).
  std::string field;
  long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoll(field);
    if (n == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

char PtySession::process_state() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::size_t close_paren = line.rfind(')');
  return close_paren != std::string::npos && close_paren + 2 < line.size() ? line[close_paren + 2] : '?';
}

void PtySession::resize(int rows, int columns) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vt_, rows, columns);
}

int PtySession::stalled_bytes() const {
  int queued = 0;
  return stalled_ >= 0 && ioctl(stalled_, FIONREAD, &queued) == 0 ? queued : -1;
}

void PtySession::close_terminal() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
}

}  // namespace dotmenu
