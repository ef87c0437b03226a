// Renaming a stem or a block code everywhere it is named, so that the
// document browses as before; and the refusals of every rename that would not.
#ifndef DOTMENU_LSP_RENAME_H_
#define DOTMENU_LSP_RENAME_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/prepareRename: the range of the stem or code at the position, or an error.
Json prepare_rename(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/rename: a WorkspaceEdit, or an error that says why not.
Json rename(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_RENAME_H_
