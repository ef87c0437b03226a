// The check of the blocks that no path of keys reaches.
#ifndef DOTMENU_CHECK_UNREACHED_H_
#define DOTMENU_CHECK_UNREACHED_H_

#include "check/explained.h"
#include "check/source.h"

namespace dotmenu {

/// Warns of the blocks found at their own header lines that no key reaches
/// in `walk` and that `explained` does not explain: once for each block
/// whose parent is reached or missing, counting the blocks below it. Nothing
/// without a top block.
ReportList check_unreached(const Source& source, const Walk& walk, const Explained& explained);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_UNREACHED_H_
