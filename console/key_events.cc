#include "console/key_events.h"

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "console/pc_keys.h"
#include "text/codec.h"

namespace dotmenu {

namespace {

// An extended key by its scan code (the PC's own key numbers), with its
// virtual-key code for consoles that leave the scan code out. With Ctrl it
// is the key's own Ctrl code, where it has one.
struct ExtendedKey {
  std::uint16_t scan;
  std::uint16_t vk;
  int plain;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x48, 0x26, pc::kUp},     {0x50, 0x28, pc::kDown},   {0x4D, 0x27, pc::kRight},  {0x4B, 0x25, pc::kLeft},
    {0x47, 0x24, pc::kHome},   {0x4F, 0x23, pc::kEnd},    {0x49, 0x21, pc::kPageUp}, {0x51, 0x22, pc::kPageDown},
    {0x52, 0x2D, pc::kInsert}, {0x53, 0x2E, pc::kDelete}, {0x3B, 0x70, pc::kF1},     {0x3C, 0x71, pc::kF2},
    {0x3D, 0x72, pc::kF3},     {0x3E, 0x73, pc::kF4},     {0x3F, 0x74, pc::kF5},     {0x40, 0x75, pc::kF6},
    {0x41, 0x76, pc::kF7},     {0x42, 0x77, pc::kF8},     {0x43, 0x78, pc::kF9},     {0x44, 0x79, pc::kF10},
};

// Keys that type a control character, for consoles that leave the character
// out of their events (wine's leaves it out for Escape): by virtual-key code.
struct ControlKey {
  std::uint16_t vk;
  int code;
};
constexpr ControlKey kControlKeys[] = {
    {0x08, 0x08},        // Backspace
    {0x09, 0x09},        // Tab
    {0x0D, 0x0D},        // Enter
    {0x1B, kKeyEscape},  // Escape
};

// Keys that only modify others, and the lock keys: pressed alone they are no key.
constexpr std::uint16_t kModifierKeys[] = {
    0x10, 0x11, 0x12,                    // Shift, Ctrl, Alt
    0x14, 0x90, 0x91,                    // Caps Lock, Num Lock, Scroll Lock
    0x5B, 0x5C,                          // the Windows keys
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // left and right Shift, Ctrl, Alt
};

constexpr std::uint32_t kCtrl = kLeftCtrlPressed | kRightCtrlPressed;
constexpr std::uint32_t kAlt = kLeftAltPressed | kRightAltPressed;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A typed character is the key a terminal's UTF-8 for it decodes to, so that
// both consoles map every character alike (DEL is Backspace, "é" is 0x82, a
// character with no code page 437 byte is 0xFF).
ConsoleKey key_of_character(char32_t cp) {
  std::string bytes;
  append_utf8(cp, bytes);
  KeyDecode d = decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
  return {d.key, d.extended};
}

}  // namespace

void KeyEventDecoder::feed(const ConsoleKeyEvent& e, std::deque<ConsoleKey>& keys) {
  if (!e.key_down) return;
  // A first half of a surrogate pair that no second half follows stands for
  // no character: it is a key of its own, as any broken character is.
  if (high_surrogate_ != 0 && e.ch != 0 && !is_low_surrogate(e.ch)) {
    high_surrogate_ = 0;
    keys.push_back({kKeyUnknown, true});
  }
  ConsoleKey key{};
  bool typed = e.ch != 0;
  if (typed ? !key_of_typed(e, key) : !key_of_untyped(e, key)) return;
  for (int i = 0; i < (e.repeat == 0 ? 1 : e.repeat); ++i) keys.push_back(key);
}

bool KeyEventDecoder::key_of_untyped(const ConsoleKeyEvent& e, ConsoleKey& key) {
  for (std::uint16_t m : kModifierKeys) {
    if (e.vk == m) return false;
  }
  std::uint32_t held = e.control & (kCtrl | kAlt | kShiftPressed);
  for (const ControlKey& k : kControlKeys) {
    // With Alt it is Alt with a key, as ESC and the key is on a terminal.
    if (e.vk == k.vk) {
      key = (held & kAlt) != 0 ? ConsoleKey{kKeyUnknown, true} : ConsoleKey{k.code, false};
      return true;
    }
  }
  key = {kKeyUnknown, true};
  for (const ExtendedKey& k : kExtendedKeys) {
    if (e.scan != 0 ? e.scan != k.scan : e.vk != k.vk) continue;
    // As on a terminal: Ctrl alone has its own codes, any other modifier makes a key the table has not.
    if (held == 0) key.code = k.plain;
    if (held != 0 && (held & ~kCtrl) == 0) key.code = ctrl_code(k.plain);
    break;
  }
  return true;
}

bool KeyEventDecoder::key_of_typed(const ConsoleKeyEvent& e, ConsoleKey& key) {
  char32_t c = e.ch;
  char16_t high = high_surrogate_;
  high_surrogate_ = 0;
  if (is_high_surrogate(c)) {
    high_surrogate_ = e.ch;
    return false;
  }
  // Alt with a character is an extended key, as ESC and the character is
  // on a terminal; AltGr, which the console reports as Ctrl and Alt, types
  // characters of its own.
  std::uint32_t held = e.control & (kCtrl | kAlt);
  if ((held & kAlt) != 0 && (held & kCtrl) == 0) {
    key = {kKeyUnknown, true};
  } else if (is_low_surrogate(c)) {
    key =
        high != 0 ? key_of_character(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00)) : ConsoleKey{kKeyUnknown, true};
  } else {
    key = key_of_character(c);
  }
  return true;
}

}  // namespace dotmenu
