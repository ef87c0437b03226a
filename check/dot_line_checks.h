// The checks of each choice line and up line on its own: a stem or a code
// cut short by its line end, and an up line that names no block.
#ifndef DOTMENU_CHECK_DOT_LINE_CHECKS_H_
#define DOTMENU_CHECK_DOT_LINE_CHECKS_H_

#include "check/explained.h"
#include "check/source.h"

namespace dotmenu {

/// Checks every choice line and up line of `source` but one on the first
/// line, against `walk`, its walk. Explains the children that a short stem
/// was meant to give.
Findings check_dot_lines(const Source& source, const Walk& walk);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_DOT_LINE_CHECKS_H_
