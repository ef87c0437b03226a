// The keys of a web page: which of the keys a web browser reports
// (KeyboardEvent.key) stand for which PC key code, and which stay the web
// browser's own. The static site's key script and the live web edition
// both take the rule from here, so that a page and the live reader agree.
#ifndef DOTMENU_CONSOLE_WEB_KEYS_H_
#define DOTMENU_CONSOLE_WEB_KEYS_H_

#include <string>

#include "console/pc_keys.h"

namespace dotmenu {

/// A key that types no character, as a web browser names it, and its code.
struct WebKey {
  const char* name;  ///< KeyboardEvent.key
  int code;          ///< the code the console gives the key with no modifier
};

/// The named keys a page takes. Tab and F5 are not among them: Tab and
/// Shift+Tab move the focus and F5 reloads, so they stay the browser's.
inline constexpr WebKey kWebKeys[] = {
    {"Backspace", 0x08},
    {"Enter", 0x0D},
    {"Escape", kKeyEscape},
    {"ArrowRight", pc::kRight},
    {"ArrowLeft", pc::kLeft},
    {"ArrowUp", pc::kUp},
    {"ArrowDown", pc::kDown},
    {"Home", pc::kHome},
    {"End", pc::kEnd},
    {"PageUp", pc::kPageUp},
    {"PageDown", pc::kPageDown},
    {"Insert", pc::kInsert},
    {"Delete", pc::kDelete},
    {"F1", pc::kF1},
    {"F2", pc::kF2},
    {"F3", pc::kF3},
    {"F4", pc::kF4},
    {"F6", pc::kF6},
    {"F7", pc::kF7},
    {"F8", pc::kF8},
    {"F9", pc::kF9},
    {"F10", pc::kF10},
};

/// The keys a terminal would send that stay the web browser's, by name:
/// Tab and Shift+Tab move the focus, F5 reloads, F11 and F12 are the
/// window's and the developer's. The static site leaves every key that is
/// not in kWebKeys to the browser, these among them; the live edition, whose
/// terminal turns the other keys into what a terminal sends, leaves these.
inline constexpr const char* kBrowserKeys[] = {"Tab", "F5", "F11", "F12"};

/// The rule as a JSON object that a page's script reads:
///   {"keys":{"Backspace":8,...},"browser":["Tab","F5","F11","F12"],
///    "modifiers":["ctrlKey","altKey","metaKey"],
///    "fields":"input,textarea,select,[contenteditable]"}
/// Both pages leave a key to the web browser when a modifier of
/// "modifiers" is held (but for Ctrl and Alt together with a key of one
/// character: AltGr typing it) or when its key is one of "browser". The
/// static site's page takes a key event when, beyond that, its target is
/// inside none of "fields" and its key is one character (the code of that
/// character: ASCII as itself, a code page 437 glyph as its byte, any other
/// character kKeyUnknown) or one of "keys"; every other key (the keys no PC
/// had) stays the web browser's. The live edition gives every other key to
/// its terminal, which sends for it what a terminal sends.
std::string web_key_rule_json();

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_WEB_KEYS_H_
