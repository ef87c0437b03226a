// The first screen of a block as dotmenu draws it on an 80 by 25 terminal:
// the one question the server asks the browser itself, through the driver,
// for a hover. Everything else it reads from the document's walk.
#ifndef DOTMENU_LSP_BLOCK_SCREEN_H_
#define DOTMENU_LSP_BLOCK_SCREEN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/document_bytes.h"

namespace dotmenu {

/// The rows of the first screen at which the block whose header line's line
/// feed is at `feed` waits for a key, trailing blank rows left out, as
/// dotmenu shows `document`.
std::vector<std::string> first_screen(const DocumentBytes& document, std::size_t feed);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_BLOCK_SCREEN_H_
