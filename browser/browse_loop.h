// The browse loop: find the block the search key names, show it, ask for a
// key, and turn that key into the next search key.
#ifndef DOTMENU_BROWSER_BROWSE_LOOP_H_
#define DOTMENU_BROWSER_BROWSE_LOOP_H_

#include <cstddef>

#include "browser/state.h"

namespace dotmenu {

/// Runs the browser over the loaded document; the program ends only inside
/// the routines it calls, so it never returns.
[[noreturn]] void browse_loop(Browser& b);

// One pass of the loop is `open_block`, then either `show_block`,
// `take_choice` and `take_step`, or `recover`. Between passes the whole
// state of the browser is in the `Browser` object.

/// Where the text of the block whose header line's line feed is at `feed`
/// begins: the byte after the header line's code.
std::size_t block_text_start(std::size_t feed);

/// Writes the pass's line end, finds the block `search_key` names and moves
/// `text_pos` on to its text. Returns false, with `code_missing` 1, when no
/// header line holds the code.
bool open_block(Browser& b);

/// After the block is shown: reads the choice at the prompt, echoes it and
/// acts on it as a command key; returns it, the help key turned into the up key.
unsigned char take_choice(Browser& b);

/// The step the choice decides: up for the up key, down with it for any other.
void take_step(Browser& b, unsigned char choice);

/// The pass of a code no header line holds: reports it, waits for a key and
/// takes the up step from `saved_pos`, where the pass began. Without a top
/// block it ends the program with "cant find code".
void recover(Browser& b, std::size_t saved_pos);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_BROWSE_LOOP_H_
