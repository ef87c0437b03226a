// The document's words by what the browser makes of them, for an editor to
// colour: header lines (the "." as a keyword, the code as a class that is
// declared there, the title as a string), choice lines (".y" and the stem,
// a namespace: the first bytes its children's codes share), up lines (".z"
// and the code they name, or the top marker as a keyword), the keys of
// choice rows (an enum member: one of the block's choices) and every line of
// text the browser never shows, as a comment, so that editors fade it.
#ifndef DOTMENU_LSP_SEMANTIC_TOKENS_H_
#define DOTMENU_LSP_SEMANTIC_TOKENS_H_

#include <string>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// The legend the server announces at initialize: its token types and modifiers.
Json semantic_tokens_legend();

/// textDocument/semanticTokens/full: SemanticTokens of the whole text.
Json semantic_tokens_full(const OpenDocument& d, const std::string& uri, const Json& params);
/// textDocument/semanticTokens/range: SemanticTokens of the lines the range touches.
Json semantic_tokens_range(const OpenDocument& d, const std::string& uri, const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_SEMANTIC_TOKENS_H_
