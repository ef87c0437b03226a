// The quick fixes: one edit that ends every line with carriage return and
// line feed (for a client that would take the carriage returns out of that
// edit, a command that says the editor's own way instead), the up line a
// block lacks, and the block that a row's key would select.
#ifndef DOTMENU_LSP_CODE_ACTIONS_H_
#define DOTMENU_LSP_CODE_ACTIONS_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/codeAction: CodeAction[] for the diagnostics in the range.
Json code_actions(const OpenDocument& d, const std::string& uri, const Json& params);

/// The commands that code actions name, for the capabilities.
Json command_names();

/// workspace/executeCommand: the params of the window/showMessage that
/// answers it (the command's fix in the editor's own way); a RequestError
/// for a command the server does not have.
Json execute_command(const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODE_ACTIONS_H_
