// The check of one document: the browser's own routines are run over it
// (through a probe) and what they do is compared with what its author meant.
#ifndef DOTMENU_CHECK_CHECKER_H_
#define DOTMENU_CHECK_CHECKER_H_

#include <cstddef>
#include <vector>

#include "check/diagnostics.h"
#include "check/reach.h"

namespace dotmenu {

/// What the check of one document found.
struct CheckResult {
  std::vector<Diagnostic> diagnostics;  ///< in file order
  Outline outline;
};

/// What to report beyond the faults.
struct CheckOptions {
  bool pages = false;  ///< a note for every block whose text fills more than one page
};

/// Checks `document`, built by `read_document` or `make_document`.
CheckResult check_document(const DocumentBytes& document, const CheckOptions& options);

/// The result for a file that `read_document` refuses as too big.
CheckResult too_big_result();

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_CHECKER_H_
