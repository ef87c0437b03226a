// The checker's reports as the protocol's diagnostics: the same faults at
// the same places with the same words, and one warning more when the
// editor's text shows that it did not read the file's bytes as they are
// (U+FFFD for bytes it could not decode, or a code page 437 file read as Latin-1).
#ifndef DOTMENU_LSP_DIAGNOSTICS_VIEW_H_
#define DOTMENU_LSP_DIAGNOSTICS_VIEW_H_

#include <string>

#include "check/diagnostics.h"
#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// The text of report `d`, without the file, line and severity in front of it.
std::string diagnostic_message(const Diagnostic& d);

/// The byte at which report `d` begins in `a`'s text.
std::size_t diagnostic_offset(const Analysis& a, const Diagnostic& d);

/// Report `r` of `d`'s text as a Diagnostic.
Json diagnostic_json(const OpenDocument& d, const Diagnostic& r);

/// The diagnostics of `d`'s text, in the checker's order; `uri` names it in related information.
Json published_diagnostics(const OpenDocument& d, const std::string& uri);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_DIAGNOSTICS_VIEW_H_
