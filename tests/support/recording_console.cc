/*
 * Plays back a fixed string of keys through one read position shared by polling and echoing reads,
 * and writes cursor moves into the output as text markers.
 */
#include "support/recording_console.h"

namespace dotmenu {

void RecordingConsole::set_cursor(int row, int column) {
  output += "<AT " + std::to_string(row) + "," + std::to_string(column) + ">";
}

int RecordingConsole::poll_key() {
  if (next_ >= keys_.size()) return kNoKey;
  ++key_reads;
  return static_cast<unsigned char>(keys_[next_++]);
}

bool RecordingConsole::wait_keyboard() { return next_ < keys_.size(); }

int RecordingConsole::read_key_echo() {
  if (next_ >= keys_.size()) return kKeyEnd;
  ++key_reads;
  unsigned char key = static_cast<unsigned char>(keys_[next_++]);
  // The end-of-file key is echoed and counted before it becomes `kKeyEnd`; running out of keys
  // does neither.
  put_char(key);
  return key == kEndOfFileKey ? kKeyEnd : key;
}

}  // namespace dotmenu
