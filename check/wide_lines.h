// The check of the lines that a block shows and that the screen wraps.
#ifndef DOTMENU_CHECK_WIDE_LINES_H_
#define DOTMENU_CHECK_WIDE_LINES_H_

#include "check/report_list.h"
#include "check/source.h"

namespace dotmenu {

/// Warns of every line wider than the screen that some block shows: a block
/// found at its own header line, or one that keys reach in `walk`, which
/// may open at a line its author meant as text.
ReportList check_wide_lines(const Source& source, const Walk& walk);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_WIDE_LINES_H_
