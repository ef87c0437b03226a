#include "console/windows_saved.h"

#include <windows.h>

#include <csignal>

namespace dotmenu {

SavedConsole saved_console;

namespace {

// Ctrl+C, Ctrl+Break, the closing of the window, a log-off or shut-down:
// the console is put back, and the default handler that comes next ends the
// process as it would have without this one.
BOOL WINAPI on_control(DWORD) {
  restore_saved();
  return FALSE;
}

// abort() (std::terminate among its callers) raises SIGABRT first.
void on_abort(int signo) {
  restore_saved();
  std::signal(signo, SIG_DFL);
  std::raise(signo);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_saved();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void restore_saved() {
  SavedConsole& saved = saved_console;
  if (InterlockedExchange(&saved.in_changed, 0) != 0) SetConsoleMode(saved.in, saved.in_mode);
  if (InterlockedExchange(&saved.out_changed, 0) != 0) {
    SetConsoleMode(saved.out, saved.out_mode);
    SetConsoleOutputCP(saved.out_code_page);
  }
}

void watch_ways_out() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  SetConsoleCtrlHandler(on_control, TRUE);
  std::signal(SIGABRT, on_abort);
  SetUnhandledExceptionFilter(on_crash);
}

bool is_console(void* h, unsigned long& mode) {
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

}  // namespace dotmenu
