#include "console/windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "console/keys.h"
#include "console/sequences.h"

namespace dotmenu {

namespace {

// Output is written in one piece at each key wait, or sooner once this much has gathered.
constexpr std::size_t kOutputLimit = 64 * 1024;
// The reader thread stops reading ahead once this much waits to be taken.
constexpr std::size_t kFeedLimit = 64 * 1024;
// The console input records taken in one read.
constexpr DWORD kRecordBatch = 64;

// The raw input: single key events, unechoed; Ctrl+C still reaches the
// control handler, as the terminal console keeps it a signal.
constexpr DWORD kRawInputOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                               ENABLE_VIRTUAL_TERMINAL_INPUT;
// Virtual-terminal output, and the wrap at the last column held back until
// the next character, as a terminal does, so that a full row and its line
// end give one line, not two.
constexpr DWORD kVtOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;

// What every way out puts back. It is kept apart from the console object so
// that the control handler, the abort handler and the crash filter, which
// may run on any thread at any time, can reach it.
struct SavedConsole {
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  UINT out_code_page = 0;
  volatile LONG in_changed = 0;   // the input modes are changed now
  volatile LONG out_changed = 0;  // the output modes and code page are changed now
};
SavedConsole saved;

void restore_saved() {
  if (InterlockedExchange(&saved.in_changed, 0) != 0) SetConsoleMode(saved.in, saved.in_mode);
  if (InterlockedExchange(&saved.out_changed, 0) != 0) {
    SetConsoleMode(saved.out, saved.out_mode);
    SetConsoleOutputCP(saved.out_code_page);
  }
}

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

void watch_ways_out() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  SetConsoleCtrlHandler(on_control, TRUE);
  std::signal(SIGABRT, on_abort);
  SetUnhandledExceptionFilter(on_crash);
}

bool is_console(HANDLE h, DWORD& mode) { return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode); }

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

std::string utf8_text(const wchar_t* wide) {
  int len = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (len <= 1) return {};
  std::string text(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), len, nullptr, nullptr);
  text.pop_back();
  return text;
}

}  // namespace

// The bytes a reader thread has taken from a pipe or file. A pipe cannot be
// waited on with a time limit, so the thread blocks in its reads and the key
// wait waits on this with one.
struct PipeFeed {
  std::mutex lock;
  std::condition_variable changed;  // bytes came, the input ended, or bytes were taken
  std::string bytes;                // read and not yet taken
  bool ended = false;               // the reads have ended: end of file, a closed pipe, an error
};

namespace {

// The reader thread, once its input has ended, waits here until the process
// ends rather than ending itself: a thread's own end, run at the moment the
// main thread ends the process, can leave the process hung in its end (wine
// then kills it, status 137, after all the output was written), as one run
// in some hundreds did when the keys ran out just as the program ended.
// Blocked here, or in a read, the thread holds nothing the end needs.
[[noreturn]] void park_forever() {
  for (;;) Sleep(INFINITE);
}

void read_feed(HANDLE in, std::shared_ptr<PipeFeed> feed) {
  char buffer[4096];
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(feed->lock);
      feed->changed.wait(hold, [&] { return feed->bytes.size() < kFeedLimit; });
    }
    DWORD got = 0;
    BOOL ok = ReadFile(in, buffer, sizeof buffer, &got, nullptr);
    std::unique_lock<std::mutex> hold(feed->lock);
    if (!ok || got == 0) {
      feed->ended = true;
      feed->changed.notify_all();
      hold.unlock();
      park_forever();
    }
    feed->bytes.append(buffer, got);
    feed->changed.notify_all();
  }
}

}  // namespace

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(utf8_text(argv[i]));
  return args;
}

void binary_standard_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

WindowsConsole::WindowsConsole()
    : in_handle_(GetStdHandle(STD_INPUT_HANDLE)), out_handle_(GetStdHandle(STD_OUTPUT_HANDLE)), input_(escape_delay_ms(std::getenv("ESCDELAY"))) {
  output_.text().reserve(kOutputLimit);
  saved.in = in_handle_;
  saved.out = out_handle_;
  in_console_ = is_console(in_handle_, saved.in_mode);
  out_console_ = is_console(out_handle_, saved.out_mode);
  if (in_console_ || out_console_) watch_ways_out();
  if (!out_console_) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  attributes_ = GetConsoleScreenBufferInfo(out_handle_, &info) ? info.wAttributes : 0x07;
  saved.out_code_page = GetConsoleOutputCP();
  InterlockedExchange(&saved.out_changed, 1);
  SetConsoleOutputCP(CP_UTF8);
#ifdef DOTMENU_CONSOLE_API_ONLY
  // A test-only build: the console API draws, as on a console that has no
  // virtual-terminal sequences, so that the tests can reach that path too.
  vt_ = false;
#else
  vt_ = SetConsoleMode(out_handle_, saved.out_mode | kVtOutput) ||
        SetConsoleMode(out_handle_, saved.out_mode | (kVtOutput & ~DISABLE_NEWLINE_AUTO_RETURN));
#endif
}

WindowsConsole::~WindowsConsole() {
  flush();
  restore();
}

void WindowsConsole::put_char(unsigned char c) { put_bytes(&c, 1); }

void WindowsConsole::put_bytes(const unsigned char* s, std::size_t n) {
  output_.put(s, n, kOutputLimit, [this] { write_gathered(); });
}

void WindowsConsole::clear_screen() { output_.clear_screen(); }

void WindowsConsole::set_cursor(int row, int column) { output_.set_cursor(row, column); }

int WindowsConsole::poll_key() {
  begin_keys();
  flush();
  check_output();
  if (!in_console_) return take_pipe_key();
  if (keys_.empty()) read_console_events();
  if (keys_.empty()) return kNoKey;
  ConsoleKey key = keys_.front();
  keys_.pop_front();
  last_extended_ = key.extended;
  return key.code;
}

bool WindowsConsole::wait_keyboard() {
  begin_keys();
  flush();
  check_output();
  if (in_console_) {
    // The input handle is signalled while any input record waits, a key or not.
    return keys_.empty() ? WaitForSingleObject(in_handle_, INFINITE) == WAIT_OBJECT_0 : true;
  }
  if (input_.ended()) return !input_.empty();  // what is left decodes as complete now
  std::unique_lock<std::mutex> hold(feed_->lock);
  auto ready = [&] { return !feed_->bytes.empty() || feed_->ended; };
  if (!input_.pending()) {
    feed_->changed.wait(hold, ready);
  } else if (!feed_->changed.wait_for(hold, std::chrono::milliseconds(input_.wait_ms(std::chrono::steady_clock::now())), ready)) {
    input_.wait_ran_out();
  }
  return true;
}

int WindowsConsole::read_key_echo() { return read_key_echo_polling(*this, last_extended_); }

bool WindowsConsole::flush() {
  output_.settle();
  write_gathered();
  return out_errno_ == 0;
}

void WindowsConsole::finish_output() {
  output_.end_line(out_console_);
  flush();
  check_output();
}

void WindowsConsole::discard_output() { output_.discard(); }

// After a write has failed the key wait goes no further: taking keys blind
// helps nobody.
void WindowsConsole::check_output() {
  if (out_errno_ == 0) return;
  restore();
  throw OutputError{out_errno_};
}

void WindowsConsole::restore() { restore_saved(); }

// The input modes change with the first key wait, as the terminal's do, so
// that a program that ends before it (an error at start) leaves them alone.
void WindowsConsole::begin_keys() {
  if (keys_begun_) return;
  keys_begun_ = true;
  if (in_console_) {
    InterlockedExchange(&saved.in_changed, 1);
    if (!SetConsoleMode(in_handle_, saved.in_mode & ~kRawInputOff)) InterlockedExchange(&saved.in_changed, 0);
    return;
  }
  feed_ = std::make_shared<PipeFeed>();
  // The thread is left to itself: at the end of the process it is blocked,
  // in a read of a pipe whose writer keeps it open or parked after the end
  // of its input, and the end of the process ends it there.
  std::thread(read_feed, in_handle_, feed_).detach();
}

// Takes the input records that are waiting, without blocking; only key
// presses give keys, the rest (focus, menu, size and mouse records) is dropped.
void WindowsConsole::read_console_events() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(in_handle_, &waiting) || waiting == 0) return;
  INPUT_RECORD records[kRecordBatch];
  DWORD got = 0;
  if (!ReadConsoleInputW(in_handle_, records, kRecordBatch, &got)) return;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    ConsoleKeyEvent e;
    e.key_down = k.bKeyDown != 0;
    e.repeat = k.wRepeatCount;
    e.scan = k.wVirtualScanCode;
    e.vk = k.wVirtualKeyCode;
    e.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
    e.control = k.dwControlKeyState;
    events_.feed(e, keys_);
  }
}

// The first key of the bytes from a pipe or file, decoded and timed as the
// terminal console decodes and times them (console/key_input.h).
// The feed is taken from only when the held bytes run low, or when the
// first key held is a sequence that needs more, as the terminal console reads.
int WindowsConsole::take_pipe_key() {
  bool took = input_.runs_low();
  if (took) take_pipe_bytes();
  bool extended = false;
  int key = input_.take(std::chrono::steady_clock::now(), extended);
  if (key == kNoKey && !took && input_.pending()) {
    take_pipe_bytes();
    key = input_.take(std::chrono::steady_clock::now(), extended);
  }
  if (key != kNoKey) last_extended_ = extended;
  return key;
}

void WindowsConsole::take_pipe_bytes() {
  std::lock_guard<std::mutex> hold(feed_->lock);
  std::size_t n = std::min(feed_->bytes.size(), input_.room());
  if (n > 0) {
    std::memcpy(input_.space(), feed_->bytes.data(), n);
    feed_->bytes.erase(0, n);
    input_.added(n);
    feed_->changed.notify_all();
  }
  if (feed_->bytes.empty() && feed_->ended) input_.end();
}

void WindowsConsole::write_gathered() {
  std::string& text = output_.text();
  if (!text.empty() && out_errno_ == 0) {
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
void WindowsConsole::write_text(const char* bytes, std::size_t n) {
  if (out_console_) {
    std::wstring wide = wide_text(bytes, n);
    const wchar_t* p = wide.data();
    std::size_t left = wide.size();
    while (left > 0 && out_errno_ == 0) {
      DWORD put = 0;
      if (!WriteConsoleW(out_handle_, p, static_cast<DWORD>(left), &put, nullptr)) out_errno_ = errno_of(GetLastError());
      if (put == 0 && out_errno_ == 0) out_errno_ = EIO;
      p += put;
      left -= put;
    }
    return;
  }
  while (n > 0 && out_errno_ == 0) {
    DWORD put = 0;
    if (!WriteFile(out_handle_, bytes, static_cast<DWORD>(n), &put, nullptr)) out_errno_ = errno_of(GetLastError());
    if (put == 0 && out_errno_ == 0) out_errno_ = EIO;
    bytes += put;
    n -= put;
  }
}

// A console without virtual-terminal sequences: the text between them is
// written, each sequence is done by the console API. Every ESC here is one
// of this console's own sequences, since the renderer shows a document's ESC
// as a glyph.
void WindowsConsole::write_by_api(const std::string& bytes) {
  std::size_t from = 0;
  while (from < bytes.size() && out_errno_ == 0) {
    std::size_t esc = bytes.find(kEscapeByte, from);
    if (esc == std::string::npos) esc = bytes.size();
    write_text(bytes.data() + from, esc - from);
    if (esc == bytes.size()) break;
    int params[2] = {0, 0};
    int index = 0;
    std::size_t i = esc + 2;
    for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
      if (bytes[i] == ';') {
        index = 1;
      } else {
        params[index] = params[index] * 10 + (bytes[i] - '0');
      }
    }
    if (i < bytes.size()) do_sequence(bytes[i], params[0], params[1]);
    from = i + 1;
  }
}

void WindowsConsole::do_sequence(char final, int first, int second) {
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
