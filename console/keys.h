// The key decoder: turns the bytes a terminal sends into the PC's key codes.
// It is a pure function over a buffer; it never reads and never waits. The
// terminal console keeps the bytes that have arrived, calls `decode_key` on
// them, and when the answer is "need more" waits (with poll) and calls it
// again, with `complete` set once the wait has run out or the input ended.
//
// It accepts, whatever the terminal claims to be, the union of what xterm and
// its kin (in both cursor-key modes), the Linux console, rxvt, screen and
// tmux send; it swallows terminal replies and every other sequence whole.
#ifndef DOTMENU_CONSOLE_KEYS_H_
#define DOTMENU_CONSOLE_KEYS_H_

#include <cstddef>

namespace dotmenu {

/// The result of decoding the first key of an input buffer.
struct KeyDecode {
  enum class Status { kKey, kNeedMore };
  Status status;
  int key = 0;           ///< kKey: the key code, 0x01 to 0xFF
  std::size_t used = 0;  ///< kKey: bytes the key took, at least 1
  /// kKey: an escape sequence, NUL, or a typed character with no code page 437
  /// byte; echoed as nothing.
  bool extended = false;
  /// kNeedMore: an introducer (ESC "[", ESC "O", a string's) or a UTF-8 lead
  /// byte has arrived, so the rest deserves the longer wait.
  bool sequence_started = false;
  /// kNeedMore: only bytes[0..keep) need be kept; the rest belong to the same
  /// unfinished sequence and change nothing it decodes to.
  std::size_t keep = 0;
};

/// Decodes the first key of bytes[0..n), n >= 1. With `complete` false an
/// incomplete prefix gives kNeedMore; with `complete` true (the wait ran out,
/// or the input ended) it is resolved: a lone ESC is Escape, a UTF-8
/// character cut short is its first byte's own key, any other sequence cut
/// short is 0xFF taking all its bytes.
KeyDecode decode_key(const unsigned char* bytes, std::size_t n, bool complete);

/// The longest CSI that can be a key of the table; a longer one is 0xFF,
/// taken whole up to its final byte however long it runs.
inline constexpr std::size_t kMaxControlSequence = 64;
/// The longest OSC or DCS string taken as one key, terminator included; one
/// not ended within it, or by the end of input, takes only its ESC and introducer.
inline constexpr std::size_t kMaxControlString = 256;

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_KEYS_H_
