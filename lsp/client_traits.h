// What the server knows of the editor at the other end, from its initialize
// request: what it does to the edits the server sends.
#ifndef DOTMENU_LSP_CLIENT_TRAITS_H_
#define DOTMENU_LSP_CLIENT_TRAITS_H_

#include "lsp/protocol.h"

namespace dotmenu {

struct ClientTraits {
  /// False for a client that turns every carriage return in an edit's new
  /// text into a line end, CR LF and lone CR alike (Neovim does): an edit
  /// that adds carriage returns would take them all out instead. A client
  /// the server does not know is taken to keep them.
  bool keeps_carriage_returns = true;
};

/// The traits of the client that sent the initialize `params`, by its clientInfo.name.
ClientTraits client_traits(const Json& params);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_CLIENT_TRAITS_H_
