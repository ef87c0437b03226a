// The dialogue after a block is shown: the prompt, the key waits, the
// command keys and the help screen.
#ifndef DOTMENU_BROWSER_PROMPT_H_
#define DOTMENU_BROWSER_PROMPT_H_

#include <string>

#include "browser/startup.h"
#include "browser/state.h"
#include "console/console.h"

namespace dotmenu {

/// The key that toggles the code display at the prompt.
inline constexpr unsigned char kCodeKey = '?';
/// The key that ends the program at the prompt.
inline constexpr unsigned char kQuitKey = '.';
/// The key that shows the help screen.
inline constexpr unsigned char kHelpKey = '\\';

/// A key that the prompt or the browse loop takes as a command, so that it
/// never selects a child block.
struct CommandKey {
  unsigned char key;
  const char* why;  ///< what it does instead, in words: "\".\" ends dotmenu"
};

/// Every command key. kCodeKey is none: typed again at once, it selects.
inline constexpr CommandKey kCommandKeys[] = {
    {static_cast<unsigned char>(kConfigChars[kUpKey]), "\"z\" is the up key"},
    {kQuitKey, "\".\" ends dotmenu"},
    {kHelpKey, "\"\\\" shows the help screen"},
    {static_cast<unsigned char>(kKeyEscape), "Escape ends dotmenu"},
    {static_cast<unsigned char>(kNoKey), "no key gives a zero byte"},
};

/// The entry of `kCommandKeys` for `key`, or nullptr when `key` is no command key.
const CommandKey* command_key_of(unsigned char key);

/// Waits for a key and returns it, 0x01 to 0xFF; ends the program with
/// status 0 on Escape and at the end of the key input.
int wait_key(Browser& b);

/// Writes the code line (when `show_code` is 1) and the prompt, reads the
/// choice, handles "?" once and ends the program on "."; returns the key unechoed.
unsigned char prompt_choice(Browser& b);

/// For the help key: clears the screen, shows the help screen and waits for
/// a key. Every other key does nothing.
void command_key(Browser& b, unsigned char key);

/// Writes the nine texts of the help screen.
void show_help(Browser& b);

/// How a user types the key that gives byte `key`, for the reports and
/// hovers that name it: "??" for "?" (the first "?" shows the code), the
/// escaped byte for every other.
std::string key_typed(unsigned char key);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_PROMPT_H_
