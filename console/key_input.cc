#include "console/key_input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/keys.h"

namespace dotmenu {

int escape_delay_ms(const char* text) {
  if (text == nullptr || *text == '\0') return kEscapeDelayMs;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > kMaxEscapeDelayMs) return kEscapeDelayMs;
  return static_cast<int>(ms);
}

// A sequence that has not fully arrived waits until its time runs out, on a
// terminal and on a pipe alike; from a pipe, bytes written together have
// arrived together, so only a writer that pauses meets the wait. The end of
// the input settles it at once.
int KeyInput::take(Clock::time_point now, bool& extended) {
  if (len_ == 0) return kNoKey;
  KeyDecode d = decode_key(bytes_, len_, ended_ || wait_over_);
  if (d.status == KeyDecode::Status::kNeedMore) {
    if (!pending_) pending_since_ = now;
    pending_ = true;
    pending_long_ = d.sequence_started;
    // A long sequence keeps only the bytes that decide it, so that the
    // buffer never fills with it, however long it runs. One that still
    // filled it could not wait for more.
    len_ = std::min(len_, d.keep);
    if (len_ < kKeyInputWindow && wait_ms(now) > 0) return kNoKey;
    d = decode_key(bytes_, len_, true);
  }
  std::memmove(bytes_, bytes_ + d.used, len_ - d.used);
  len_ -= d.used;
  pending_ = false;
  wait_over_ = false;
  extended = d.extended;
  return d.key;
}

int KeyInput::wait_ms(Clock::time_point now) const {
  auto allowed = std::chrono::milliseconds(pending_long_ ? kSequenceWaitMs : escape_ms_);
  auto left = pending_since_ + allowed - now;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

int read_key_echo_polling(Console& console, const bool& last_extended) {
  for (;;) {
    int key = console.poll_key();
    if (key != kNoKey) {
      if (!last_extended) console.put_char(static_cast<unsigned char>(key));
      return key == kEndOfFileKey ? kKeyEnd : key;
    }
    if (!console.wait_keyboard()) return kKeyEnd;
  }
}

}  // namespace dotmenu
