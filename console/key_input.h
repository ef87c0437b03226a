// The key bytes a console has taken in and not yet decoded, and the wait for
// a sequence that has not fully arrived: the Escape timing and the keep of
// long sequences that the terminal console and the Windows console's pipe
// input share. It never reads and never looks at the clock: the console
// adds the bytes it has read, says when the input ended or a wait ran out,
// and passes in the time; `decode_key` (console/keys.h) does the decoding.
#ifndef DOTMENU_CONSOLE_KEY_INPUT_H_
#define DOTMENU_CONSOLE_KEY_INPUT_H_

#include <chrono>
#include <cstddef>

#include "console/console.h"

namespace dotmenu {

/// How many key bytes a console holds at once.
inline constexpr std::size_t kKeyInputWindow = 512;
/// Below this many held bytes a console reads what has arrived before it
/// takes a key; above it, only when the first key held is a sequence that
/// needs more bytes. So a burst of keys from a pipe costs a read per few
/// hundred keys, not one per key.
inline constexpr std::size_t kKeyRefillBelow = 64;
/// How long a lone ESC waits for a byte that would make it a sequence, unless ESCDELAY says otherwise.
inline constexpr int kEscapeDelayMs = 50;
/// How long the rest of a sequence may take once its introducer has arrived:
/// only a network splits it.
inline constexpr int kSequenceWaitMs = 500;
/// The longest lone-ESC wait that ESCDELAY may ask for.
inline constexpr long kMaxEscapeDelayMs = 10000;

/// The lone-ESC wait that the value of ESCDELAY asks for (`text` may be
/// null): whole milliseconds from 0 to kMaxEscapeDelayMs, else kEscapeDelayMs.
int escape_delay_ms(const char* text);

/// The echoed read of a console that decodes its own key bytes: waits through
/// `console`'s `poll_key` and `wait_keyboard` for one key and echoes it unless
/// `last_extended` (the console's own flag, set by `poll_key`) says it came
/// from a sequence; returns it, or `kKeyEnd` for Ctrl+Z and at the end of the keys.
int read_key_echo_polling(Console& console, const bool& last_extended);

class KeyInput {
 public:
  using Clock = std::chrono::steady_clock;

  /// A lone ESC waits `escape_ms` for a following byte.
  explicit KeyInput(int escape_ms) : escape_ms_(escape_ms) {}

  /// Where the console puts the next bytes it reads, and how many fit there.
  unsigned char* space() { return bytes_ + len_; }
  std::size_t room() const { return kKeyInputWindow - len_; }
  /// Counts `n` bytes the console has put at `space()`.
  void added(std::size_t n) { len_ += n; }
  /// No byte can come any more: what is held decodes as complete.
  void end() { ended_ = true; }
  /// No byte can come any more, and what is held is dropped: nobody is there to have typed it.
  void end_and_drop() {
    ended_ = true;
    len_ = 0;
    pending_ = false;
  }
  /// The wait for the rest of the pending sequence ran out: it decodes as complete.
  void wait_ran_out() { wait_over_ = pending_; }

  bool ended() const { return ended_; }
  bool empty() const { return len_ == 0; }
  /// Fewer than kKeyRefillBelow bytes are held, and the input has not ended:
  /// time to read what has arrived.
  bool runs_low() const { return len_ < kKeyRefillBelow && !ended_; }
  /// The bytes held start with a sequence that has not fully arrived.
  bool pending() const { return pending_; }

  /// Takes the first key held, decoded at time `now`: `kNoKey` while none is
  /// held or while a pending sequence may still grow; else its code, with
  /// `extended` set as `KeyDecode::extended`.
  int take(Clock::time_point now, bool& extended);
  /// How much longer, in milliseconds from `now`, the pending sequence may take to arrive; 0 once its time is up.
  int wait_ms(Clock::time_point now) const;

 private:
  unsigned char bytes_[kKeyInputWindow];  // bytes taken in, not yet decoded
  std::size_t len_ = 0;                  // how many of `bytes_` hold bytes
  bool ended_ = false;                   // the key input has ended
  bool wait_over_ = false;               // the wait for the rest of a pending sequence ran out
  bool pending_ = false;                 // `bytes_` starts with an incomplete sequence
  bool pending_long_ = false;            // ... whose introducer has arrived: the longer wait
  Clock::time_point pending_since_{};    // when that sequence began to arrive
  int escape_ms_;                        // how long a lone ESC waits for a following byte
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_KEY_INPUT_H_
