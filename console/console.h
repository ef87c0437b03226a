// The console: the only way the browser reaches the platform. It writes
// bytes to the screen, clears it, places the cursor, reads keys and ends the
// process; and it opens files by name, the one thing of the file system that
// differs by platform. It knows nothing of blocks, codes or documents.
#ifndef DOTMENU_CONSOLE_CONSOLE_H_
#define DOTMENU_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace dotmenu {

/// What `open_for_reading` found.
struct OpenedFile {
  std::FILE* file = nullptr;  ///< open for reading bytes, or nullptr
  bool is_directory = false;  ///< `file` is nullptr because the name is a directory, which opens but cannot be read
};

/// Opens the file named `name` (UTF-8) for reading bytes, untranslated: names
/// are UTF-8 everywhere, and Windows wants them as UTF-16. POSIX opens a
/// directory and fails its first read; Windows refuses to open one, and then
/// `is_directory` says so, so that both report it alike.
OpenedFile open_for_reading(const std::string& name);

/// Thrown by `exit_program` unless the console ends the process itself (the
/// terminal console does when the top of the program asks it to): whoever
/// started the browser catches it, puts the console back and ends with
/// `status`. Tests catch it to read the status.
struct ProgramExit {
  int status;  ///< the process exit status: 0 normal end, 2 fatal error
};

/// Thrown once a write to the output has failed, after the console is put
/// back; `main` reports it and ends with status 2.
struct OutputError {
  int error;  ///< the errno of the failed write
};

/// The key that `poll_key` returns for Escape.
inline constexpr int kKeyEscape = 0x1B;
/// What `poll_key` returns when no key is pending.
inline constexpr int kNoKey = 0;
/// What `read_key_echo` returns at the end of the key input or for `kEndOfFileKey`.
inline constexpr int kKeyEnd = -1;
/// The end-of-file byte of text consoles (Ctrl+Z): `read_key_echo` takes it as the end of the keys.
inline constexpr int kEndOfFileKey = 0x1A;
/// The key code of an extended key that the key table does not list.
inline constexpr int kKeyUnknown = 0xFF;

class Console {
 public:
  /// The rows of the screen every console draws: a smaller terminal hides some of them.
  static constexpr int kRows = 25;
  /// The columns of that screen: a wider line wraps.
  static constexpr int kColumns = 80;

  virtual ~Console() = default;

  /// Writes one byte at the cursor; a line feed goes out as carriage return
  /// and line feed. Output may be gathered until the next key wait.
  virtual void put_char(unsigned char c) = 0;
  /// Writes the `n` bytes at `s` as `put_char` writes each of them; a console
  /// may take them all at once.
  virtual void put_bytes(const unsigned char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) put_char(s[i]);
  }
  /// Writes each byte of a zero-terminated string, through `put_bytes`.
  void put_string(const char* s) { put_bytes(reinterpret_cast<const unsigned char*>(s), std::strlen(s)); }
  /// Blanks the whole screen (`kRows` by `kColumns`) in default colours; the cursor stays.
  virtual void clear_screen() = 0;
  /// Moves the cursor to a zero-based row and column.
  virtual void set_cursor(int row, int column) = 0;
  /// Never waits: returns `kNoKey` when no key is pending, else removes one
  /// key and returns its code, 0x01 to 0xFF (extended keys as the key table
  /// maps them).
  virtual int poll_key() = 0;
  /// Blocks until the keyboard may have a key for `poll_key`. Returns false
  /// when the key input has ended and no key can come any more.
  virtual bool wait_keyboard() = 0;
  /// Waits for one key and echoes it when it is an ordinary key; returns it,
  /// or `kKeyEnd` for `kEndOfFileKey` and at the end of the key input.
  virtual int read_key_echo() = 0;
  /// Tells whether well-formed UTF-8 in the output is shown as it stands
  /// (true) or every byte above 0x7F as its code page 437 glyph (false).
  virtual void set_utf8_text(bool utf8) = 0;
  /// Ends the program with `status`: writes out what is pending, lets
  /// `end_program` end the process, and where it does not, throws `ProgramExit`.
  /// A console whose output has failed throws its own report of that instead.
  [[noreturn]] void exit_program(int status) {
    finish_output();
    end_program(status);
    throw ProgramExit{status};
  }

 protected:
  /// Writes out whatever output is still gathered; called before the end.
  virtual void finish_output() {}
  /// Ends the process with `status` once the output is out, when this console
  /// can; returning leaves the end to the throw of `ProgramExit`.
  virtual void end_program(int /*status*/) {}
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_CONSOLE_H_
