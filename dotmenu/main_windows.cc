// dotmenu on Windows: browse a tree of text screens kept in one plain text
// file. wmain() only wires the Windows console to the browser; the arguments
// come as UTF-16 and go on as UTF-8, the names the browser opens files by.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/windows.h"
#include "dotmenu/program_info.h"
#include "dotmenu/program_run.h"

namespace {

// Writes `text` to the standard handle `which` directly, through no buffer
// that could need memory.
void write_directly(DWORD which, const char* text) {
  HANDLE h = GetStdHandle(which);
  DWORD n = static_cast<DWORD>(std::strlen(text));
  while (n > 0) {
    DWORD put = 0;
    if (!WriteFile(h, text, n, &put, nullptr) || put == 0) return;
    text += put;
    n -= put;
  }
}

// "dotmenu: write error: REASON", on standard error.
void report_write_error(int error) {
  write_directly(STD_ERROR_HANDLE, "dotmenu: write error: ");
  write_directly(STD_ERROR_HANDLE, std::strerror(error));
  write_directly(STD_ERROR_HANDLE, "\n");
}

// The tour beside the program: the Windows archive has it in examples\ beside
// dotmenu.exe, a build folder in the sources in ..\examples.
std::string installed_tour() {
  wchar_t self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string dir;
  if (n > 0 && n < MAX_PATH) {
    self[n] = L'\0';
    wchar_t* argv[] = {self};
    dir = dotmenu::utf8_arguments(1, argv)[0];
    dir.erase(dir.find_last_of("\\/") + 1);
  }
  return dotmenu::tour_beside(dir.empty() ? std::string(".") : dir, {DOTMENU_TOUR_FROM_PROGRAM, "../examples/tour.txt"});
}

bool stderr_is_console() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Every allocation the program makes happens in here, inside `wmain`'s
// handler of std::bad_alloc: the arguments, the console's buffers, the document.
int run(int argc, wchar_t** argv) {
  std::vector<std::string> args = dotmenu::utf8_arguments(argc, argv);
  bool asks_for_help = args.size() >= 2 && (args[1] == "--help" || args[1] == "-h");
  std::string tour = asks_for_help || args.size() < 2 ? installed_tour() : std::string();
  if (dotmenu::answer_info_request(args, tour)) {
    // The C library writes to a device at once, unbuffered: a write that
    // failed then is seen by ferror, not by the flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    report_write_error(errno);
    return 2;
  }
  int status;
  {
    dotmenu::WindowsConsole console;
    status = dotmenu::run_browser(console, args, report_write_error);
  }
  // A start without a document, on a console: how to start, once the console is put back.
  if (args.size() < 2 && stderr_is_console()) write_directly(STD_ERROR_HANDLE, dotmenu::how_to_start(tour).c_str());
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Line ends are written as the program means them: CR LF where it writes
  // CR LF, a lone line feed in the usage text, as on every platform.
  dotmenu::binary_standard_streams();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    write_directly(STD_OUTPUT_HANDLE, "not enough memory\r\n");
    return 2;
  }
}
