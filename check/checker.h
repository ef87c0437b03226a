// The check of one document: what the browser does with it, as its walk
// records it, compared with what its author meant.
#ifndef DOTMENU_CHECK_CHECKER_H_
#define DOTMENU_CHECK_CHECKER_H_

#include <cstddef>
#include <vector>

#include "browser/walk.h"
#include "check/diagnostics.h"

namespace dotmenu {

/// What the check of one document found.
struct CheckResult {
  std::vector<Diagnostic> diagnostics;  ///< in file order
  Outline outline;                      ///< the blocks keys reach, as the walk found them (when asked for)
};

/// What to report beyond the faults.
struct CheckOptions {
  bool pages = false;  ///< a note for every block whose text fills more than one page
  bool outline = true;  ///< the result holds the outline; without it the walk makes none
};

/// Checks `document`, built by `read_document` or `make_document`: walks it
/// once, then checks the walk.
CheckResult check_document(const DocumentBytes& document, const CheckOptions& options);

/// The reports on the document of `walk`, in file order, for a program that
/// holds the walk already; the outline is the walk's own.
std::vector<Diagnostic> check_walk(const Walk& walk, const CheckOptions& options);

struct Source;
/// The same over `source`, read from `walk` already, for a program that
/// keeps the checker's reading of the document beside the walk.
std::vector<Diagnostic> check_walk(const Source& source, const Walk& walk, const CheckOptions& options);

/// The result for a file that `read_document` refuses as too big.
CheckResult too_big_result();

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_CHECKER_H_
