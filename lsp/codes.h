// Where codes lead: the header that a .z line, a .y line's stem or a choice
// row leads to, every line that leads to a header, and the codes an up line may name.
#ifndef DOTMENU_LSP_CODES_H_
#define DOTMENU_LSP_CODES_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/definition: Location[] of the headers the position leads to.
Json definition(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/references: Location[] of the lines that lead to the header at the position.
Json references(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/completion: after ".z", every block code with its title.
Json completion(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODES_H_
