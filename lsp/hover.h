// What a block looks like, shown where the position leads: the first screen
// of a block as dotmenu draws it, or the children of a stem, or where z goes.
#ifndef DOTMENU_LSP_HOVER_H_
#define DOTMENU_LSP_HOVER_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/hover: a Hover, or null.
Json hover(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_HOVER_H_
