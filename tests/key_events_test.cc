/*
 * Checks how console key records become PC key codes, by feeding lists of records to the decoder
 * and comparing the resulting keys as one line of text. Small builders make the records, and
 * keys_of decodes a list and prints its keys. One table covers keys known by scan code or virtual
 * key, the other typed characters. Each row gets a decoder of its own, so what one record leaves
 * pending reaches the later records of its row but no other row.
 */
#include "console/key_events.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace dotmenu {
namespace {

// A press of a key that types no character.
ConsoleKeyEvent untyped(std::uint16_t scan, std::uint16_t vk, std::uint32_t control = 0) {
  // Fields not set here keep their defaults, and the rows that expect a key rely on the default
  // being a press.
  ConsoleKeyEvent e;
  e.scan = scan;
  e.vk = vk;
  e.control = control;
  return e;
}

// A press that types `ch`.
ConsoleKeyEvent typed(char16_t ch, std::uint32_t control = 0, std::uint16_t repeat = 1) {
  ConsoleKeyEvent e;
  e.ch = ch;
  // The virtual key and scan code are the same for every `ch`, so a row's result has to come from
  // the character: '\r' must give 0D even with these values.
  e.vk = 0x41;
  e.scan = 0x1E;
  e.control = control;
  e.repeat = repeat;
  return e;
}

ConsoleKeyEvent released(ConsoleKeyEvent e) {
  e.key_down = false;
  return e;
}

// The keys as "code" or "code*" (extended, not echoed), space-separated.
std::string keys_of(const std::vector<ConsoleKeyEvent>& events) {
  // A single decoder takes the whole list because a character can span records: 0xD83D, a Shift
  // press and 0xDCDC together give one "FF*".
  KeyEventDecoder decoder;
  std::deque<ConsoleKey> keys;
  // One record may add no key, one or several: 'k' with a repeat of 3 adds three.
  for (const ConsoleKeyEvent& e : events) decoder.feed(e, keys);
  std::string out;
  for (const ConsoleKey& k : keys) {
    // A code up to 0xFF needs at most four bytes, as in "FF*" and its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%s", k.code, k.extended ? "*" : "");
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

constexpr std::uint32_t kLeftCtrl = kLeftCtrlPressed;

// Modifiers must match exactly: Left with Ctrl is D1*, but adding Shift makes it FF*. Lock and
// enhanced-key bits are left out of that match.
TEST(KeyEvents, ExtendedKeysByScanCode) {
  struct Case {
    ConsoleKeyEvent e;
    std::string want;
    const char* why;
  };
  const Case cases[] = {
      {untyped(0x48, 0x26), "1E*", "Up"},
      {untyped(0x50, 0x28), "1F*", "Down"},
      {untyped(0x4D, 0x27), "1C*", "Right"},
      {untyped(0x4B, 0x25), "1D*", "Left"},
      {untyped(0x47, 0x24), "C8*", "Home"},
      {untyped(0x4F, 0x23), "C9*", "End"},
      {untyped(0x49, 0x21), "CA*", "Page Up"},
      {untyped(0x51, 0x22), "CB*", "Page Down"},
      {untyped(0x52, 0x2D), "CE*", "Insert"},
      {untyped(0x53, 0x2E), "CF*", "Delete"},
      {untyped(0x3B, 0x70), "D2*", "F1"},
      {untyped(0x44, 0x79), "DB*", "F10"},
      {untyped(0x47, 0x24, kLeftCtrl), "CC*", "Ctrl+Home"},
      {untyped(0x4F, 0x23, kRightCtrlPressed), "CD*", "Ctrl+End, with the right Ctrl"},
      {untyped(0x4D, 0x27, kLeftCtrl), "D0*", "Ctrl+Right"},
      {untyped(0x4B, 0x25, kLeftCtrl), "D1*", "Ctrl+Left"},
      {untyped(0x48, 0x26, kLeftCtrl), "FF*", "Ctrl+Up is not in the table"},
      {untyped(0x47, 0x24, kShiftPressed), "FF*", "Shift+Home is not in the table"},
      {untyped(0x4B, 0x25, kLeftCtrl | kShiftPressed), "FF*", "Ctrl+Shift+Left is not Ctrl+Left"},
      {untyped(0x3B, 0x70, kLeftAltPressed), "FF*", "Alt+F1"},
      {untyped(0x48, 0x26, 0x0100 | 0x0020), "1E*", "the enhanced-key and Num Lock bits change nothing"},
      {untyped(0, 0x26), "1E*", "a console that leaves out the scan code: by virtual key"},
      {untyped(0x57, 0x7A), "FF*", "F11 is an extended key the table has not"},
      {untyped(0x2A, 0x10), "", "Shift alone is no key"},
      {untyped(0x1D, 0x11, kLeftCtrl), "", "Ctrl alone is no key"},
      {untyped(0x3A, 0x14), "", "Caps Lock is no key"},
      {released(untyped(0x48, 0x26)), "", "a release is no key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // EXPECT, not ASSERT, lets the remaining rows run after a mismatch.
    EXPECT_EQ(keys_of({c.e}), c.want);
  }
}

// The star carries meaning here: a no-break space gives "FF", a real character, while "€" gives
// "FF*", an unknown key.
TEST(KeyEvents, TypedCharactersAsTheTerminalConsoleMapsThem) {
  struct Case {
    // A list, since surrogate halves come as separate records. After 0xD83D nothing is reported
    // until the next character: 'a' then yields "FF* 61", but a release leaves the half waiting.
    std::vector<ConsoleKeyEvent> events;
    std::string want;
    const char* why;
  };
  const Case cases[] = {
      {{typed(u'a')}, "61", "a letter"},
      {{typed(u'k', 0, 3)}, "6B 6B 6B", "a repeat count gives the key that many times"},
      {{typed(u'k', 0, 0)}, "6B", "a repeat count of 0 is one press"},
      {{typed(u'\r')}, "0D", "Enter"},
      {{typed(0x7F)}, "08", "DEL is Backspace"},
      {{typed(0x01, kLeftCtrl)}, "01", "Ctrl+A"},
      {{typed(0x1B)}, "1B", "Escape with its character"},
      {{untyped(0x01, 0x1B)}, "1B", "Escape without its character, as wine sends it"},
      {{untyped(0x0E, 0x08), untyped(0x1C, 0x0D)}, "08 0D", "Backspace and Enter without their characters"},
      {{untyped(0x01, 0x1B, kLeftAltPressed)}, "FF*", "Alt+Escape"},
      {{typed(u'\u00e9')}, "82", "\"é\" is its code page 437 byte"},
      {{typed(u'\u00a0')}, "FF", "a no-break space is code page 437 byte 0xFF, an ordinary key"},
      {{typed(u'\u2190')}, "FF*", "\"←\" has no byte above 0x7F: never Escape"},
      {{typed(u'\u20ac')}, "FF*", "\"€\" is not in code page 437"},
      {{typed(u'x', kLeftAltPressed)}, "FF*", "Alt with a letter"},
      {{typed(u'@', kRightAltPressed | kLeftCtrl)}, "40", "AltGr types its own character"},
      {{typed(0xD83D), typed(0xDCDC)}, "FF*", "a character beyond the 16-bit plane is one key"},
      {{typed(0xD83D), untyped(0x2A, 0x10), typed(0xDCDC)}, "FF*", "Shift between the halves changes nothing"},
      {{typed(0xD83D), typed(u'a')}, "FF* 61", "a lone first half, then a letter"},
      {{typed(0xDCDC)}, "FF*", "a lone second half"},
      {{typed(0xD83D), released(typed(0xD83D))}, "", "a first half waits for its second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Comparing the whole text also catches extra, missing or reordered keys.
    EXPECT_EQ(keys_of(c.events), c.want);
  }
}

}  // namespace
}  // namespace dotmenu
