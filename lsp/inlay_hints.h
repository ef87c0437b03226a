// Where each choice row and each up line leads, written after it: the
// code and title of the block, or that z ends dotmenu there.
#ifndef DOTMENU_LSP_INLAY_HINTS_H_
#define DOTMENU_LSP_INLAY_HINTS_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/inlayHint: InlayHint[] at the end of every choice row and
/// up line in the range ("→ atopa Moving around", "→ ends dotmenu").
Json inlay_hints(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_INLAY_HINTS_H_
