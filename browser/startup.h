// The entry routine of the browser, its configuration characters and the
// single report of an unrecoverable error.
#ifndef DOTMENU_BROWSER_STARTUP_H_
#define DOTMENU_BROWSER_STARTUP_H_

#include <string>
#include <vector>

#include "browser/state.h"

namespace dotmenu {

/// The configuration characters, reached by position (the k* names below).
inline constexpr char kConfigChars[] = "az.cf\n";
inline constexpr int kFillerLetter = 0;  ///< "a": fills the top code, starts every child code
inline constexpr int kUpKey = 1;         ///< "z": the up key
inline constexpr int kMarker = 2;        ///< ".": byte 1 of every search key
inline constexpr int kOptionCode = 3;    ///< "c": start with the code display on
inline constexpr int kOptionFile = 4;    ///< "f": take a name character from the selector file
inline constexpr int kLineFeed = 5;      ///< line feed: byte 0 of every search key
/// The up key's code, as `wait_key` returns it.
inline constexpr int kUpKeyCode = static_cast<unsigned char>(kConfigChars[kUpKey]);

/// The file whose first byte replaces the seventh character of the document name under option "f".
inline constexpr char kSelectorFile[] = "polled.dat";

/// Writes "error: ", `message`, a blank and `detail`, then ends the program with status 2.
[[noreturn]] void fatal(Browser& b, const char* message, const char* detail);

/// Sets `search_key` to name the top block ("aaaaa", carried byte "a").
void reset_search_key(Browser& b);

/// The entry routine up to the browse loop: sets the starting state from
/// `args`, applies the option and loads the document; ends the program
/// through `fatal` when it cannot.
void start_browser(Browser& b, const std::vector<std::string>& args);

/// The entry routine: `args` are the words of the command line, argument 1
/// the document name, argument 2 the option word. Sets the starting state,
/// applies the option, loads the document and runs the browse loop; never returns.
[[noreturn]] void startup(Browser& b, const std::vector<std::string>& args);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_STARTUP_H_
