// Showing the current block's text on a cleared screen, page by page,
// straight from the document.
#ifndef DOTMENU_BROWSER_DISPLAY_H_
#define DOTMENU_BROWSER_DISPLAY_H_

#include <cstddef>

#include "browser/state.h"

namespace dotmenu {

/// Shows the block text from `text_pos` in pages of 24 counted line feeds.
/// Leaves `text_pos` on the line feed that opens the choice line, a byte or
/// two before it, or on the end marker; does nothing at the end marker.
void show_block(Browser& b);

/// Called with `text_pos` just before a page's 24th counted line feed and
/// `start` the page's start. Returns false, changing nothing, when a choice
/// line opens within the next four bytes. Otherwise moves `text_pos` to the
/// next page's start, shows the continue prompt, waits for a key, returns true.
bool page_forward(Browser& b, std::size_t start);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_DISPLAY_H_
