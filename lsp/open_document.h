// One document the editor has open, as every request handler reads it: the
// version the editor gave it, what is known of its present text, and the
// positions in that text as the protocol counts them.
#ifndef DOTMENU_LSP_OPEN_DOCUMENT_H_
#define DOTMENU_LSP_OPEN_DOCUMENT_H_

#include <memory>

#include "lsp/analysis.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// One open document: its text as the last change left it, and what is known of it.
struct OpenDocument {
  Json version;                              ///< as the editor numbered it
  std::shared_ptr<const Analysis> analysis;  ///< of the present text
  std::unique_ptr<TextPositions> positions;  ///< over `analysis->text()`
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_OPEN_DOCUMENT_H_
