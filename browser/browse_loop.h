// The browse loop: find the block the search key names, show it, ask for a
// key, and turn that key into the next search key.
#ifndef DOTMENU_BROWSER_BROWSE_LOOP_H_
#define DOTMENU_BROWSER_BROWSE_LOOP_H_

#include "browser/state.h"

namespace dotmenu {

/// Runs the browser over the loaded document; the program ends only inside
/// the routines it calls, so it never returns.
[[noreturn]] void browse_loop(Browser& b);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_BROWSE_LOOP_H_
