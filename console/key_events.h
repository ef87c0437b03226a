// The Win32 console's key events as the PC's key codes. The console reports
// each key press with its scan code, its virtual-key code, the character it
// types (UTF-16) and the modifier keys held; this turns those events into the
// same key codes that the terminal's key decoder gives for the same keys.
// It is pure: it builds and runs on every platform, so its rules are tested
// on both.
#ifndef DOTMENU_CONSOLE_KEY_EVENTS_H_
#define DOTMENU_CONSOLE_KEY_EVENTS_H_

#include <cstdint>
#include <deque>

namespace dotmenu {

/// The fields of a console key event that decide the key, as KEY_EVENT_RECORD holds them.
struct ConsoleKeyEvent {
  bool key_down = true;        ///< a press; releases give no key
  std::uint16_t repeat = 1;    ///< how many presses the event stands for (0 counts as 1)
  std::uint16_t scan = 0;      ///< the scan code, as the PC keyboard sends it
  std::uint16_t vk = 0;        ///< the virtual-key code
  char16_t ch = 0;             ///< the character typed, or 0 for a key that types none
  std::uint32_t control = 0;   ///< the modifier bits, as dwControlKeyState holds them
};

/// Bits of `ConsoleKeyEvent::control`, with the values of the Win32 console.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;

/// One key for the browser: its code and whether it is echoed.
struct ConsoleKey {
  int code;       ///< 0x01 to 0xFF
  bool extended;  ///< an extended key (or a character with no code page 437 byte): echoed as nothing
};

/// Turns key events into keys, keeping the first half of a surrogate pair
/// until the second comes.
class KeyEventDecoder {
 public:
  /// Appends to `keys` the keys `e` gives: none for a release or a modifier
  /// key alone, else one per repeat.
  void feed(const ConsoleKeyEvent& e, std::deque<ConsoleKey>& keys);

 private:
  /// The key of a press that types no character; false for a modifier key alone.
  static bool key_of_untyped(const ConsoleKeyEvent& e, ConsoleKey& key);
  /// The key of a typed character; false while it waits for the second half of a surrogate pair.
  bool key_of_typed(const ConsoleKeyEvent& e, ConsoleKey& key);

  char16_t high_surrogate_ = 0;  // the first half of a pair, or 0
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_KEY_EVENTS_H_
