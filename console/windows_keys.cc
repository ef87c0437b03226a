#include "console/windows_keys.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "console/windows_saved.h"

namespace dotmenu {

namespace {

// The reader thread stops reading ahead once this much waits to be taken.
constexpr std::size_t kFeedLimit = 64 * 1024;
// The console input records taken in one read.
constexpr DWORD kRecordBatch = 64;

// The raw input: single key events, unechoed; Ctrl+C still reaches the
// control handler, as the terminal console keeps it a signal.
constexpr DWORD kRawInputOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                               ENABLE_VIRTUAL_TERMINAL_INPUT;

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

WindowsKeys::WindowsKeys(void* in_handle) : in_handle_(in_handle), input_(escape_delay_ms(std::getenv("ESCDELAY"))) {
  saved_console.in = in_handle_;
  in_console_ = dotmenu::is_console(in_handle_, saved_console.in_mode);
}

// The input modes change with the first key wait, as the terminal's do, so
// that a program that ends before it (an error at start) leaves them alone.
void WindowsKeys::begin() {
  if (in_console_) {
    InterlockedExchange(&saved_console.in_changed, 1);
    if (!SetConsoleMode(in_handle_, saved_console.in_mode & ~kRawInputOff)) {
      InterlockedExchange(&saved_console.in_changed, 0);
    }
    return;
  }
  feed_ = std::make_shared<PipeFeed>();
  // The thread is left to itself: at the end of the process it is blocked,
  // in a read of a pipe whose writer keeps it open or parked after the end
  // of its input, and the end of the process ends it there.
  std::thread(read_feed, in_handle_, feed_).detach();
}

int WindowsKeys::poll() {
  if (!in_console_) return take_pipe_key();
  if (keys_.empty()) read_console_events();
  if (keys_.empty()) return kNoKey;
  ConsoleKey key = keys_.front();
  keys_.pop_front();
  last_extended_ = key.extended;
  return key.code;
}

bool WindowsKeys::wait() {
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

// Takes the input records that are waiting, without blocking; only key
// presses give keys, the rest (focus, menu, size and mouse records) is dropped.
void WindowsKeys::read_console_events() {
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
int WindowsKeys::take_pipe_key() {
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

void WindowsKeys::take_pipe_bytes() {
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

}  // namespace dotmenu
