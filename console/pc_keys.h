// The PC's extended keys: the code the browser reads for each key that types
// no character, with no modifier and with Ctrl alone, and the key's name. The
// terminal's key decoder, the Win32 console's key events and the publisher's
// pages all take these codes from here.
#ifndef DOTMENU_CONSOLE_PC_KEYS_H_
#define DOTMENU_CONSOLE_PC_KEYS_H_

#include "console/console.h"

namespace dotmenu {

/// The extended-key codes.
namespace pc {
inline constexpr int kRight = 0x1C;
inline constexpr int kLeft = 0x1D;
inline constexpr int kUp = 0x1E;
inline constexpr int kDown = 0x1F;
inline constexpr int kHome = 0xC8;
inline constexpr int kEnd = 0xC9;
inline constexpr int kPageUp = 0xCA;
inline constexpr int kPageDown = 0xCB;
inline constexpr int kCtrlHome = 0xCC;
inline constexpr int kCtrlEnd = 0xCD;
inline constexpr int kInsert = 0xCE;
inline constexpr int kDelete = 0xCF;
inline constexpr int kCtrlRight = 0xD0;
inline constexpr int kCtrlLeft = 0xD1;
inline constexpr int kF1 = 0xD2;
inline constexpr int kF2 = 0xD3;
inline constexpr int kF3 = 0xD4;
inline constexpr int kF4 = 0xD5;
inline constexpr int kF5 = 0xD6;
inline constexpr int kF6 = 0xD7;
inline constexpr int kF7 = 0xD8;
inline constexpr int kF8 = 0xD9;
inline constexpr int kF9 = 0xDA;
inline constexpr int kF10 = 0xDB;
}  // namespace pc

/// One extended key of the PC.
struct PcKey {
  const char* name;  ///< as its key cap names it: "Up", "PgUp", "F1"
  int plain;         ///< its code with no modifier
  int ctrl;          ///< its code with Ctrl alone, or kKeyUnknown: it has none
};

/// Every extended key. Only Home, End and the side arrows have a code of
/// their own with Ctrl; any other modifier makes any of them kKeyUnknown.
inline constexpr PcKey kPcKeys[] = {
    {"Right", pc::kRight, pc::kCtrlRight}, {"Left", pc::kLeft, pc::kCtrlLeft},   {"Up", pc::kUp, kKeyUnknown},
    {"Down", pc::kDown, kKeyUnknown},      {"Home", pc::kHome, pc::kCtrlHome},   {"End", pc::kEnd, pc::kCtrlEnd},
    {"PgUp", pc::kPageUp, kKeyUnknown},    {"PgDn", pc::kPageDown, kKeyUnknown}, {"Ins", pc::kInsert, kKeyUnknown},
    {"Del", pc::kDelete, kKeyUnknown},     {"F1", pc::kF1, kKeyUnknown},         {"F2", pc::kF2, kKeyUnknown},
    {"F3", pc::kF3, kKeyUnknown},          {"F4", pc::kF4, kKeyUnknown},         {"F5", pc::kF5, kKeyUnknown},
    {"F6", pc::kF6, kKeyUnknown},          {"F7", pc::kF7, kKeyUnknown},         {"F8", pc::kF8, kKeyUnknown},
    {"F9", pc::kF9, kKeyUnknown},          {"F10", pc::kF10, kKeyUnknown},
};

/// The code of the key whose plain code is `plain` held with Ctrl alone;
/// kKeyUnknown when that key has none, or `plain` is no extended key.
constexpr int ctrl_code(int plain) {
  for (const PcKey& k : kPcKeys) {
    if (k.plain == plain) return k.ctrl;
  }
  return kKeyUnknown;
}

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_PC_KEYS_H_
