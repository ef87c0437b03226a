// The document's shape for the editor: the tree of blocks that keys reach,
// as dotmenu-check --tree draws it, and one fold per block.
#ifndef DOTMENU_LSP_OUTLINE_H_
#define DOTMENU_LSP_OUTLINE_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/documentSymbol: the tree of blocks, as DocumentSymbol[].
Json document_symbols(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/foldingRange: one range per block.
Json folding_ranges(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_OUTLINE_H_
