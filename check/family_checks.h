// The checks of parents and children: the keys that select each child, the
// parents whose stems give the same children, and the children whose z
// leads elsewhere than back to the parent.
#ifndef DOTMENU_CHECK_FAMILY_CHECKS_H_
#define DOTMENU_CHECK_FAMILY_CHECKS_H_

#include <cstddef>
#include <set>

#include "check/explained.h"
#include "check/source.h"

namespace dotmenu {

/// Checks the key that selects each child of a block found at its own
/// header line: a command key selects nothing, "?" only when typed twice.
/// Explains the children that no key selects.
Findings check_children(const Source& source, const Walk& walk);

/// What the check of shared stems found.
struct SharedStems {
  ReportList reports;
  std::set<std::size_t> children;  ///< line feeds of the children that parents with the same stem share
};

/// Warns at each later choice line whose stem gives the same children as an
/// earlier one, with a note at the first, when a block has such a code.
SharedStems check_shared_stems(const Source& source, const Walk& walk);

/// Notes each child, but those in `shared`, whose own up line leads
/// elsewhere than the parent whose key selects it.
ReportList check_up_lines_lead_back(const Source& source, const Walk& walk, const std::set<std::size_t>& shared);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_FAMILY_CHECKS_H_
