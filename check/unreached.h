// The check of the blocks that no path of keys reaches.
#ifndef DOTMENU_CHECK_UNREACHED_H_
#define DOTMENU_CHECK_UNREACHED_H_

#include "check/explained.h"
#include "check/probe.h"
#include "check/reach.h"
#include "check/source.h"

namespace dotmenu {

/// Warns of the blocks found at their own header lines that `reach` does
/// not reach and that `explained` does not explain: once for each block
/// whose parent is reached or missing, counting the blocks below it. Nothing
/// without a top block.
ReportList check_unreached(const Source& source, Probe& probe, const Reach& reach, const Explained& explained);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_UNREACHED_H_
