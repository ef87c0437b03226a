// The check of the lines that a block shows and that the screen wraps.
#ifndef DOTMENU_CHECK_WIDE_LINES_H_
#define DOTMENU_CHECK_WIDE_LINES_H_

#include "check/probe.h"
#include "check/reach.h"
#include "check/report_list.h"
#include "check/source.h"

namespace dotmenu {

/// Warns of every line wider than the screen that some block shows: a block
/// found at its own header line, or one that `reach` reaches, which may open
/// at a line its author meant as text.
ReportList check_wide_lines(const Source& source, Probe& probe, const Reach& reach);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_WIDE_LINES_H_
