// The checks of the document as a whole: where it ends, how its lines end,
// and whether it has a top block.
#ifndef DOTMENU_CHECK_DOCUMENT_CHECKS_H_
#define DOTMENU_CHECK_DOCUMENT_CHECKS_H_

#include "check/report_list.h"
#include "check/source.h"

namespace dotmenu {

/// An error at a byte 0x1A that hides more than end-of-file marks behind it.
ReportList check_end_marker(const Source& source);

/// A warning at the first line whose line end differs from the first line's.
ReportList check_line_ends(const Source& source);

/// An error at line 1 when the search does not find the top block (unless
/// the top block stands on the first line, which has a fault of its own).
ReportList check_top(const Source& source);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_DOCUMENT_CHECKS_H_
