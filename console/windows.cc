/*
 * Joins the key half and the output half into one console. Drawing calls add to the gathered
 * output, written when it reaches its limit or before a key is looked for. A key wait sets up
 * input, flushes, throws if a write has failed, then asks the key half.
 */
#include "console/windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "console/windows_saved.h"

namespace dotmenu {

namespace {

std::string utf8_text(const wchar_t* wide) {
  int len = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The length counts the closing NUL: 1 is an empty string, 0 a failed conversion.
  if (len <= 1) return {};
  std::string text(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), len, nullptr, nullptr);
  text.pop_back();
  return text;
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

WindowsConsole::WindowsConsole() : keys_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  // The handlers go in before begin() changes the output modes, so that an interrupt in between
  // still restores them.
  if (keys_.is_console() || out_.is_console()) watch_ways_out();
  out_.begin();
}

WindowsConsole::~WindowsConsole() {
  // Flushed before the modes go back, since the text relies on them; a failed write is not thrown
  // here.
  flush();
  restore();
}

void WindowsConsole::put_char(unsigned char c) { put_bytes(&c, 1); }

void WindowsConsole::put_bytes(const unsigned char* s, std::size_t n) {
  out_.gathered().put(s, n, WindowsOutput::kLimit, [this] { out_.write_gathered(); });
}

void WindowsConsole::clear_screen() { out_.gathered().clear_screen(); }

void WindowsConsole::set_cursor(int row, int column) { out_.gathered().set_cursor(row, column); }

int WindowsConsole::poll_key() {
  begin_keys();
  flush();
  check_output();
  return keys_.poll();
}

bool WindowsConsole::wait_keyboard() {
  begin_keys();
  flush();
  check_output();
  return keys_.wait();
}

int WindowsConsole::read_key_echo() { return read_key_echo_polling(*this, keys_.last_extended()); }

void WindowsConsole::finish_output() {
  out_.gathered().end_line(out_.is_console());
  flush();
  check_output();
}

// After a write has failed the key wait goes no further: taking keys blind
// helps nobody.
void WindowsConsole::check_output() {
  if (out_.error() == 0) return;
  // Put back before the throw, so that the catcher finds the console restored.
  restore();
  throw OutputError{out_.error()};
}

void WindowsConsole::restore() { restore_saved(); }

void WindowsConsole::begin_keys() {
  if (keys_begun_) return;
  // A second begin() on a pipe would start another reader thread and replace the feed.
  keys_begun_ = true;
  keys_.begin();
}

}  // namespace dotmenu
