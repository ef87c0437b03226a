// The key half of the Windows console: standard input, the Win32 console
// (its input modes set for single keys from the first key wait, each key
// read as a key event, console/key_events.h) or a pipe or file, whose bytes a
// reader thread takes in and which are decoded as the terminal console
// decodes them, with the same Escape timing. Windows only.
#ifndef DOTMENU_CONSOLE_WINDOWS_KEYS_H_
#define DOTMENU_CONSOLE_WINDOWS_KEYS_H_

#include <deque>
#include <memory>

#include "console/key_events.h"
#include "console/key_input.h"

namespace dotmenu {

struct PipeFeed;

class WindowsKeys {
 public:
  /// Reads keys from `in_handle`; notes its modes when it is a console.
  explicit WindowsKeys(void* in_handle);

  /// Standard input is a console: keys are key events.
  bool is_console() const { return in_console_; }
  /// Sets the console's input modes, or starts the reader of a pipe or file.
  void begin();
  /// The next key, or `kNoKey` when none is pending; never waits.
  int poll();
  /// Blocks until a key may be pending; false once the input has ended with nothing left.
  bool wait();
  /// The last key taken is echoed as nothing.
  const bool& last_extended() const { return last_extended_; }

 private:
  void read_console_events();
  int take_pipe_key();
  void take_pipe_bytes();

  void* in_handle_;                 // the standard input
  bool in_console_ = false;         // standard input is a console: keys are key events
  KeyEventDecoder events_;          // console key events into keys
  std::deque<ConsoleKey> keys_;     // keys decoded and not yet taken
  bool last_extended_ = false;      // the last key taken is echoed as nothing
  std::shared_ptr<PipeFeed> feed_;  // the reader thread's bytes, when input is a pipe or file
  KeyInput input_;                  // key bytes taken from the feed, not yet decoded, and the wait for a sequence
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_WINDOWS_KEYS_H_
