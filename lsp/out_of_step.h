// A document whose text the server lost track of: the reader drops a body
// over 1 MiB unread, so it cannot tell which document that change was for.
// The next change of each open document tells: one that leaves out a version
// was the one, and from then on it is out of step, said at its top and never
// answered from the stale copy, until the editor sends its whole text again.
#ifndef DOTMENU_LSP_OUT_OF_STEP_H_
#define DOTMENU_LSP_OUT_OF_STEP_H_

#include <cstddef>

#include "lsp/protocol.h"

namespace dotmenu {

/// True when the versions of a document cannot tell whether a change was
/// left out (the editor does not number them).
bool untold(const Json& version);

/// True when a didChange that takes a document from version `before` to
/// `after` with `changes` changes leaves out a change: it goes further than
/// one version for each change it holds, as Neovim counts them, and further
/// than one for the whole notification, as editors that number each
/// notification do.
bool skips_a_version(const Json& before, const Json& after, std::size_t changes);

/// The one diagnostic of a document out of step: it says so, and how to mend it.
Json out_of_step_diagnostics();

}  // namespace dotmenu

#endif  // DOTMENU_LSP_OUT_OF_STEP_H_
