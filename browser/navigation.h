// Finding a block by its code and deriving the code of the next block, all
// by forward scans over the document; there is no table of blocks.
#ifndef DOTMENU_BROWSER_NAVIGATION_H_
#define DOTMENU_BROWSER_NAVIGATION_H_

#include "browser/state.h"

namespace dotmenu {

/// Searches from the first byte of the document for search key bytes 0 to 6
/// lying wholly before the end marker. Found: leaves `text_pos` on the header
/// line's line feed and `code_missing` 0. Not found: `code_missing` 1.
void find_block(Browser& b);

/// Scans from `text_pos` for line feed, ".", "y" one byte ahead; leaves
/// `text_pos` on that line feed, or ends with "cant find .y code".
void find_choice_line(Browser& b);

/// Scans from `text_pos` for line feed, ".", "z" one byte ahead; ends the
/// program with status 0 when that up line begins ".zzz", else leaves
/// `text_pos` on its line feed; ends with "cant find code" when none is left.
void find_up_line(Browser& b);

/// Copies the bytes at `text_pos` + 2 to + 7 into search key bytes 2 to 7.
void take_code(Browser& b);

/// The down step: search key := "a", the stem of this block's choice line,
/// `letter`; leaves `text_pos` on the choice line's line feed.
void step_down(Browser& b, unsigned char letter);

/// The up step: search key := the code of this block's up line; leaves
/// `text_pos` on that up line's "."; ends the program at ".zzz".
void step_up(Browser& b);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_NAVIGATION_H_
