// The reports of one check as dotmenu-check writes them, for every program
// that shows an author the checker's findings in the same words.
#ifndef DOTMENU_TOOLS_REPORTS_H_
#define DOTMENU_TOOLS_REPORTS_H_

#include <string>

#include "tools/checker.h"

namespace dotmenu {

/// Every report of `result` for the file `name`, in order, each as
/// `format_diagnostic` gives it with `name` shown by `safe_name`, and a line
/// feed: exactly what dotmenu-check writes on standard error for that file.
std::string reports_text(const std::string& name, const CheckResult& result);

/// True when some report of `result` is an error, so that the check fails.
bool has_error(const CheckResult& result);

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_REPORTS_H_
