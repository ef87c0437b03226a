// The console on Windows. Keys come from standard input: the Win32 console
// (its input modes set for single keys while the program waits for them,
// each key read as a key event, console/key_events.h) or a pipe or file,
// whose bytes are decoded as the terminal console decodes them, with the same
// Escape timing. Output goes to standard output, gathered and written before
// each key wait and at the end: to the console in UTF-8 (its output code page
// set to UTF-8 meanwhile), to a pipe or file as the very bytes the terminal
// console writes.
//
// The escape sequences written are the terminal console's (console/sequences.h):
// ESC "[0m" (SGR 0), ESC "[2J" (ED 2) and ESC "[" r ";" c "H" (CUP). A console that takes
// virtual-terminal sequences gets them as they are; on one that does not,
// the console API does the same: the attributes found at start, the visible
// window blanked, the cursor placed in that window.
//
// A write that fails is not retried: the next key wait, or the end, throws
// `OutputError` once the console is put back. On a console, an end that
// leaves the cursor inside a line adds one CR LF, so that the prompt of the
// shell starts a line of its own; to a pipe or file nothing is added.
//
// Every way out puts the console's modes and output code page back as they
// were found: the normal end, `fatal`, Ctrl+C, Ctrl+Break and the closing of
// the window (through a console control handler, after which the process
// ends as Windows ends it by default), an abort and a crash.
//
// The console is the key half (console/windows_keys.h) and the output half
// (console/windows_output.h); what the ways out put back is
// console/windows_saved.h.
#ifndef DOTMENU_CONSOLE_WINDOWS_H_
#define DOTMENU_CONSOLE_WINDOWS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_console.h"
#include "console/windows_keys.h"
#include "console/windows_output.h"

namespace dotmenu {

/// The arguments of wmain as UTF-8 strings, argument 0 included.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);

/// Puts the C library's standard output and standard error in binary mode,
/// so that a line feed written goes out as it is, never as CR LF.
void binary_standard_streams();

class WindowsConsole : public ProgramConsole {
 public:
  /// Uses the process's standard input and output; sets the output code page
  /// and modes of a console output at once, the input modes at the first key wait.
  WindowsConsole();
  /// Writes what is pending and puts the console back.
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void put_char(unsigned char c) override;
  void put_bytes(const unsigned char* s, std::size_t n) override;
  void clear_screen() override;
  void set_cursor(int row, int column) override;
  int poll_key() override;
  bool wait_keyboard() override;
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { out_.gathered().set_utf8(utf8); }

  /// Writes out everything gathered; returns false once the output has failed.
  bool flush() override { return out_.flush(); }
  /// Writes out what is pending, with one line end first when a console's
  /// cursor is inside a line; throws `OutputError` when the output has failed.
  void finish_output() override;
  /// Drops what is gathered and not yet written.
  void discard_output() override { out_.gathered().discard(); }
  /// Puts the console's modes and code page back; safe to call twice.
  void restore() override;

 private:
  void begin_keys();
  void check_output();

  WindowsKeys keys_;         // the standard input: key events, or the bytes of a pipe or file
  WindowsOutput out_;        // the standard output: the gathered output and how it is written
  bool keys_begun_ = false;  // the first key wait has set the input modes
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_WINDOWS_H_
