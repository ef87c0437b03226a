// What every way out of the Windows console puts back: the console's input
// and output modes and its output code page, as they were found. It is kept
// apart from the console objects so that the control handler, the abort
// handler and the crash filter, which may run on any thread at any time,
// can reach it. Windows only.
#ifndef DOTMENU_CONSOLE_WINDOWS_SAVED_H_
#define DOTMENU_CONSOLE_WINDOWS_SAVED_H_

namespace dotmenu {

/// Remembers the handles and modes found at start; the flags say what is changed now.
struct SavedConsole {
  void* in = nullptr;                 ///< the standard input
  void* out = nullptr;                ///< the standard output
  unsigned long in_mode = 0;          ///< the input modes found
  unsigned long out_mode = 0;         ///< the output modes found
  unsigned out_code_page = 0;         ///< the output code page found
  volatile long in_changed = 0;       ///< the input modes are changed now
  volatile long out_changed = 0;      ///< the output modes and code page are changed now
};

/// The one record of what to put back.
extern SavedConsole saved_console;

/// Puts back what is changed now; safe at any time, from any thread, and twice.
void restore_saved();

/// Installs the control handler, the abort handler and the crash filter that
/// put the console back; safe to call again.
void watch_ways_out();

/// True when `h` is a console handle; its mode is then in `mode`.
bool is_console(void* h, unsigned long& mode);

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_WINDOWS_SAVED_H_
