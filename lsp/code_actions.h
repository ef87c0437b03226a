// The quick fixes: one edit that ends every line with carriage return and
// line feed, and the up line a block lacks.
#ifndef DOTMENU_LSP_CODE_ACTIONS_H_
#define DOTMENU_LSP_CODE_ACTIONS_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/codeAction: CodeAction[] for the diagnostics in the range.
Json code_actions(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODE_ACTIONS_H_
