// The reports of one check as dotmenu-check writes them, for every program
// that shows an author the checker's findings in the same words.
#ifndef DOTMENU_CHECK_REPORTS_H_
#define DOTMENU_CHECK_REPORTS_H_

#include <cstddef>
#include <string>

#include "check/checker.h"

namespace dotmenu {

/// Every report of `result` for the file `name`, in order, each as
/// `format_diagnostic` gives it with `name` shown by `safe_name`, and a line
/// feed: exactly what dotmenu-check writes on standard error for that file.
std::string reports_text(const std::string& name, const CheckResult& result);

/// True when some report of `result` is an error, so that the check fails.
bool has_error(const CheckResult& result);

/// How many reports of each severity some checks made.
struct ReportCounts {
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::size_t notes = 0;

  /// Counts the reports of `result` too.
  void add(const CheckResult& result);
  /// The number of reports counted.
  std::size_t total() const { return errors + warnings + notes; }
};

/// "N errors, N warnings, N notes" for `counts`, each word singular when
/// its number is exactly 1, and a line feed: the line dotmenu-check ends
/// its reports with.
std::string summary_line(const ReportCounts& counts);

/// Everything `dotmenu-check NAME` writes on standard error for one file:
/// `reports_text`, then `summary_line` when there was any report.
std::string check_text(const std::string& name, const CheckResult& result);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_REPORTS_H_
