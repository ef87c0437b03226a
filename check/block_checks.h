// The checks of each block on its own: whether the search finds it at its
// header line, whether its steps take the choice line and the up line
// written for it, and what its full pages leave out.
#ifndef DOTMENU_CHECK_BLOCK_CHECKS_H_
#define DOTMENU_CHECK_BLOCK_CHECKS_H_

#include "check/checker.h"
#include "check/explained.h"
#include "check/source.h"

namespace dotmenu {

/// Checks every block of `source` in file order against `walk`, its walk. Explains the blocks that no key reaches because a header
/// is hidden or takes a letter of the scans, and the children of a block
/// whose choice line the down step does not take.
Findings check_blocks(const Source& source, const Walk& walk, const CheckOptions& options);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_BLOCK_CHECKS_H_
