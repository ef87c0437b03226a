// One document the editor has open, as every request handler reads it: the
// version the editor gave it, what is known of its present text, and the
// positions in that text as the editors count them; whether its
// text is still the editor's.
#ifndef DOTMENU_LSP_OPEN_DOCUMENT_H_
#define DOTMENU_LSP_OPEN_DOCUMENT_H_

#include <memory>

#include "lsp/analysis.h"
#include "lsp/client_traits.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// One open document: its text as the last change left it, and what is known of it.
struct OpenDocument {
  Json version;                              ///< as the editor numbered it
  std::shared_ptr<const Analysis> analysis;  ///< of the present text
  std::unique_ptr<TextPositions> positions;  ///< over `analysis->text()`
  const ClientTraits* client = nullptr;      ///< the editor's, which outlive it
  bool watched = false;                      ///< a message was dropped since its last change
  bool out_of_step = false;                  ///< a change of it was dropped: its text is stale
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_OPEN_DOCUMENT_H_
