// The site of a document: one page for every key wait of the browser that
// keys reach from the start, with the screen a terminal shows there and the
// keys that lead on from it. The browser's own routines make every page:
// each pass of the browse loop runs over a console that keeps what a
// terminal would receive, and each key wait is tried with every key.
#ifndef DOTMENU_HTML_SITE_H_
#define DOTMENU_HTML_SITE_H_

#include <array>
#include <compare>
#include <string>
#include <vector>

#include "browser/document.h"
#include "browser/state.h"

namespace dotmenu {

/// Which of the browser's key waits a page is.
enum class Wait {
  kContinue,      ///< the continue prompt between two pages of a block
  kPrompt,        ///< the prompt after the block
  kSecondPrompt,  ///< the prompt after "?"
  kHelp,          ///< the help screen
};

/// What tells one key wait from another: the block, the page of it, the
/// code line, the carried byte and the wait.
struct WaitState {
  std::array<unsigned char, kCodeBytes> code{};  ///< the block's code, as the search key holds it
  unsigned char carried = 0;                     ///< the search key's carried byte
  int page = 0;                                  ///< the block's page on the screen, from 0
  int show_code = 0;                             ///< the browser's `show_code` at the wait
  Wait wait = Wait::kPrompt;
  auto operator<=>(const WaitState&) const = default;
};

/// A key that leads from one page to another.
struct Link {
  int key;     ///< the code `wait_key` returns for it, 0x01 to 0xFF
  int target;  ///< the index of the page it leads to
};

struct Page {
  WaitState state;
  std::vector<std::string> rows;  ///< the 25 rows, trailing blanks removed
  std::string title;              ///< the first row of the block's first screen that is not blank
  std::vector<Link> links;        ///< in the order of their keys
};

/// The pages of the document loaded in `b` (by `start_browser`); page 0 is
/// where the browser first waits for a key. `b` must be over `console`. When
/// the browser would end before its first key wait (no top block), returns
/// no pages and leaves the program's words in `console.since_wait()`, the
/// status in `*status`.
class ScreenConsole;
std::vector<Page> build_site(Browser& b, ScreenConsole& console, int* status);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SITE_H_
