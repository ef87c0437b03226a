// Where codes lead: the header that a .z line, a .y line's stem or a choice
// row leads to, every place of a code or a stem, and the codes an up line may name.
#ifndef DOTMENU_LSP_CODES_H_
#define DOTMENU_LSP_CODES_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// textDocument/definition: Location[] of the headers the position leads to.
Json definition(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/references: Location[] of every place of the code or stem
/// at the position (the header line, when the declaration is asked for).
Json references(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/documentHighlight: DocumentHighlight[] of every place of
/// the code or stem at the position, the header line as where it is written.
Json document_highlight(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/completion: after ".z", every block code with its title.
Json completion(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CODES_H_
