// A console for tests: keys come from a byte string, and everything the
// browser does to the screen is recorded.
#ifndef DOTMENU_TESTS_SUPPORT_RECORDING_CONSOLE_H_
#define DOTMENU_TESTS_SUPPORT_RECORDING_CONSOLE_H_

#include <cstddef>
#include <string>

#include "console/console.h"

namespace dotmenu {

class RecordingConsole : public Console {
 public:
  /// Each byte of `keys` is one key code; a zero byte is a poll that finds no key.
  explicit RecordingConsole(std::string keys) : keys_(std::move(keys)) {}

  void put_char(unsigned char c) override { output += static_cast<char>(c); }
  void clear_screen() override { output += kClear; }
  void set_cursor(int row, int column) override;
  int poll_key() override;
  bool wait_keyboard() override;
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { utf8_text = utf8; }

  /// How `clear_screen` shows in `output`.
  static constexpr const char* kClear = "<CLS>";

  std::string output;      ///< bytes as the browser wrote them; clears and cursor moves as markers
  int key_reads = 0;       ///< keys taken by `poll_key` and `read_key_echo`
  bool utf8_text = true;   ///< what the browser last chose with `set_utf8_text`

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_RECORDING_CONSOLE_H_
