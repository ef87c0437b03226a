/*
 * Turns a check's diagnostics into the text, the verdict and the counts that a program shows. The
 * error test and the counts both take severity from the fault through `severity_of`, and
 * `check_text` joins the reports and the summary into one string.
 */
#include "check/reports.h"

#include <algorithm>

#include "text/shown.h"

namespace dotmenu {

std::string reports_text(const std::string& name, const CheckResult& result) {
  std::string shown_name = safe_name(name);
  std::string text;
  for (const Diagnostic& d : result.diagnostics) {
    append_diagnostic(text, shown_name, d);
    text += '\n';
  }
  return text;
}

// Stops at the first error; warnings and notes alone, or no diagnostics, give false.
bool has_error(const CheckResult& result) {
  return std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return severity_of(d.fault) == Severity::kError; });
}

// Adds to the numbers already held, so one object can total several checks.
void ReportCounts::add(const CheckResult& result) {
  for (const Diagnostic& d : result.diagnostics) {
    switch (severity_of(d.fault)) {
      case Severity::kError:
        ++errors;
        break;
      case Severity::kWarning:
        ++warnings;
        break;
      case Severity::kNote:
        ++notes;
        break;
    }
  }
}

namespace {

// "1 error", "0 errors", "2 errors".
std::string counted(std::size_t n, Severity severity) {
  return std::to_string(n) + " " + severity_name(severity) + (n == 1 ? "" : "s");
}

}  // namespace

std::string summary_line(const ReportCounts& counts) {
  return counted(counts.errors, Severity::kError) + ", " + counted(counts.warnings, Severity::kWarning) + ", " +
         counted(counts.notes, Severity::kNote) + "\n";
}

std::string check_text(const std::string& name, const CheckResult& result) {
  ReportCounts counts;
  counts.add(result);
  std::string text = reports_text(name, result);
  // A check without reports gives an empty string, not a line of zeros.
  if (counts.total() > 0) text += summary_line(counts);
  return text;
}

}  // namespace dotmenu
