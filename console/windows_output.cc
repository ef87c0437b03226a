#include "console/windows_output.h"

#include <windows.h>

#include <cerrno>

#include "console/sequences.h"
#include "console/windows_saved.h"

namespace dotmenu {

namespace {

// Virtual-terminal output, and the wrap at the last column held back until
// the next character, as a terminal does, so that a full row and its line
// end give one line, not two.
constexpr DWORD kVtOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

std::wstring wide_text(const char* bytes, std::size_t n) {
  std::wstring wide;
  if (n == 0) return wide;
  int len = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(n), nullptr, 0);
  wide.resize(static_cast<std::size_t>(len));
  MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(n), wide.data(), len);
  return wide;
}

// The errno that stands for a failed write's Windows error, for the
// message of strerror: the same words as on POSIX for the same failures.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

WindowsOutput::WindowsOutput(void* out_handle) : out_handle_(out_handle) {
  gathered_.text().reserve(kLimit);
  saved_console.out = out_handle_;
  out_console_ = dotmenu::is_console(out_handle_, saved_console.out_mode);
}

void WindowsOutput::begin() {
  if (!out_console_) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  attributes_ = GetConsoleScreenBufferInfo(out_handle_, &info) ? info.wAttributes : 0x07;
  saved_console.out_code_page = GetConsoleOutputCP();
  InterlockedExchange(&saved_console.out_changed, 1);
  SetConsoleOutputCP(CP_UTF8);
#ifdef DOTMENU_CONSOLE_API_ONLY
  // A test-only build: the console API draws, as on a console that has no
  // virtual-terminal sequences, so that the tests can reach that path too.
  vt_ = false;
#else
  DWORD mode = saved_console.out_mode;
  vt_ = SetConsoleMode(out_handle_, mode | kVtOutput) || SetConsoleMode(out_handle_, mode | (kVtOutput & ~DISABLE_NEWLINE_AUTO_RETURN));
#endif
}

bool WindowsOutput::flush() {
  gathered_.settle();
  write_gathered();
  return errno_ == 0;
}

void WindowsOutput::write_gathered() {
  std::string& text = gathered_.text();
  if (!text.empty() && errno_ == 0) {
    if (out_console_ && !vt_) {
      write_by_api(text);
    } else {
      write_text(text.data(), text.size());
    }
  }
  text.clear();
}

// To a console the text goes as UTF-16, whatever its code page; to a pipe
// or file as the bytes themselves.
void WindowsOutput::write_text(const char* bytes, std::size_t n) {
  if (out_console_) {
    write_to_console(bytes, n);
    return;
  }
  while (n > 0 && errno_ == 0) {
    DWORD put = 0;
    if (!WriteFile(out_handle_, bytes, static_cast<DWORD>(n), &put, nullptr)) errno_ = errno_of(GetLastError());
    if (put == 0 && errno_ == 0) errno_ = EIO;
    bytes += put;
    n -= put;
  }
}

void WindowsOutput::write_to_console(const char* bytes, std::size_t n) {
  std::wstring wide = wide_text(bytes, n);
  const wchar_t* p = wide.data();
  std::size_t left = wide.size();
  while (left > 0 && errno_ == 0) {
    DWORD put = 0;
    if (!WriteConsoleW(out_handle_, p, static_cast<DWORD>(left), &put, nullptr)) errno_ = errno_of(GetLastError());
    if (put == 0 && errno_ == 0) errno_ = EIO;
    p += put;
    left -= put;
  }
}

// A console without virtual-terminal sequences: the text between them is
// written, each sequence is done by the console API. Every ESC here is one
// of this console's own sequences, since the renderer shows a document's ESC
// as a glyph.
void WindowsOutput::write_by_api(const std::string& bytes) {
  std::size_t from = 0;
  while (from < bytes.size() && errno_ == 0) {
    std::size_t esc = bytes.find(kEscapeByte, from);
    if (esc == std::string::npos) esc = bytes.size();
    write_text(bytes.data() + from, esc - from);
    if (esc == bytes.size()) break;
    OwnSequence seq = read_own_sequence(bytes, esc);
    if (seq.final != 0) do_sequence(seq.final, seq.first, seq.second);
    from = seq.end;
  }
}

void WindowsOutput::do_sequence(char final, int first, int second) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_handle_, &info)) return;
  const SMALL_RECT& w = info.srWindow;
  if (final == 'm') {
    SetConsoleTextAttribute(out_handle_, attributes_);
  } else if (final == 'J') {
    // The visible window, as a terminal's whole screen; the cursor stays.
    DWORD width = static_cast<DWORD>(w.Right - w.Left + 1);
    for (SHORT row = w.Top; row <= w.Bottom; ++row) {
      COORD at{w.Left, row};
      DWORD done = 0;
      FillConsoleOutputCharacterW(out_handle_, L' ', width, at, &done);
      FillConsoleOutputAttribute(out_handle_, attributes_, width, at, &done);
    }
  } else if (final == 'H') {
    COORD at{static_cast<SHORT>(w.Left + (second > 0 ? second - 1 : 0)),
             static_cast<SHORT>(w.Top + (first > 0 ? first - 1 : 0))};
    SetConsoleCursorPosition(out_handle_, at);
  }
}

}  // namespace dotmenu
