// dotmenu: browse a tree of text screens kept in one plain text file.
// main() only wires the terminal console to the browser.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "console/signals.h"
#include "console/terminal.h"
#include "dotmenu/program_info.h"
#include "dotmenu/program_run.h"

namespace {

#ifdef DOTMENU_TEST_FAULTS
// A test-only build: the key "!" writes through a null pointer and "@"
// recurses without end, so that the tests see a real fault put the
// terminal back. A normal build has neither.
class FaultConsole : public dotmenu::TerminalConsole {
 public:
  using TerminalConsole::TerminalConsole;
  int poll_key() override {
    int key = TerminalConsole::poll_key();
    if (key == '!') *null_target_ = key;
    if (key == '@') return recurse(key);
    return key;
  }

 private:
  // Each frame keeps a buffer of its own and uses the result of the next,
  // so no compiler can turn the recursion into a loop.
  static int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return going_on_ ? recurse(depth + 1) + frame[0] : frame[0];
  }
  static inline int* volatile null_target_ = nullptr;
  static inline volatile bool going_on_ = true;
};
using ProgramConsole = FaultConsole;
#else
using ProgramConsole = dotmenu::TerminalConsole;
#endif

// A standard descriptor that is closed is opened on /dev/null the other way
// round (0 for writing, 1 and 2 for reading): so a closed input is the end
// of the keys and a closed output a write error, and no descriptor the
// program makes later can take the place of one of them. open takes the
// lowest free number, which is the one being filled, since those below it
// are open by then.
void open_closed_standard_descriptors() {
  constexpr int kStandardCount = 3;
  for (int fd = 0; fd < kStandardCount; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

// Writes the `n` bytes at `text` to standard error directly, through no
// buffer that could need memory.
void report(const char* text, std::size_t n) {
  while (n > 0) {
    ssize_t put = write(2, text, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text += put;
    n -= static_cast<std::size_t>(put);
  }
}

void report(const char* text) { report(text, std::strlen(text)); }

// The line for a start without a document, on a terminal: how to start and
// where the tour is. Empty for every other start.
std::string first_contact;

// After the end, once the terminal's modes are back: the line that tells of
// a terminal too small for the screens, if one showed them, and the line of a
// first contact.
void report_size(const dotmenu::TerminalConsole& console) {
  std::string_view note = console.size_note();
  report(note.data(), note.size());
  report(first_contact.data(), first_contact.size());
}

// The tour beside the program: PREFIX/bin/dotmenu has it in
// PREFIX/share/doc/dotmenu/examples (an install, the package, the unpacked
// archive), a build folder in the sources has it in ../examples. The
// program's folder is the one /proc names, or where /proc is missing (a
// bare chroot) the one it was started by.
std::string installed_tour(const char* started_as) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(started_as);
  dir.erase(dir.rfind('/') + 1);  // no slash: nothing is left, and the tour is looked for from here
  return dotmenu::tour_beside(dir.empty() ? std::string(".") : dir, {DOTMENU_TOUR_FROM_PROGRAM, "../examples/tour.txt"});
}

// "dotmenu: write error: REASON", on standard error.
void report_write_error(int error) {
  report("dotmenu: write error: ");
  report(std::strerror(error));
  report("\n");
}

// The end at `exit_program`, once the console has written out what was
// pending: the terminal is put back, and a signal that came during the last
// writes (SIGPIPE from a closed pipe, say) still ends the process as it would
// have without a handler. Called from inside the browser, it ends the process
// there, with nothing of the browser's to undo.
[[noreturn]] void end_process(dotmenu::TerminalConsole& console, int status) {
  console.flush();
  console.restore();
  report_size(console);
  if (int signo = dotmenu::pending_end_signal()) dotmenu::die_of_signal(signo);
  std::exit(status);
}

// Every allocation the program makes happens in here, inside `main`'s
// handler of std::bad_alloc: the console's buffers, the arguments, the document.
int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  bool asks_for_help = args.size() >= 2 && (args[1] == "--help" || args[1] == "-h");
  std::string tour = asks_for_help || args.size() < 2 ? installed_tour(argc > 0 ? argv[0] : "") : std::string();
  if (args.size() < 2 && isatty(2) == 1) first_contact = dotmenu::how_to_start(tour);
  if (dotmenu::answer_info_request(args, tour)) {
    if (std::fflush(stdout) == 0) return 0;
    report_write_error(errno);
    return 2;
  }
  ProgramConsole console(0, 1);
  console.set_end_handler(end_process);
  try {
    int status = dotmenu::run_browser(console, args, report_write_error);
    report_size(console);
    return status;
  } catch (const dotmenu::SignalExit& end) {
    // The console has written out what was pending and put the terminal back.
    report_size(console);
    dotmenu::die_of_signal(end.signal);
  } catch (const std::bad_alloc&) {
    // The console has been put back.
    report_size(console);
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_descriptors();
  // A write past the file size limit then fails with EFBIG and is reported
  // as any failed write is, instead of killing the program mid-screen.
  signal(SIGXFSZ, SIG_IGN);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    constexpr char kNoMemory[] = "not enough memory\r\n";
    ssize_t unused = write(1, kNoMemory, sizeof kNoMemory - 1);
    (void)unused;
    return 2;
  }
}
