/*
 * Turns a check's diagnostics into text and tells whether one of them is an error. Warnings and
 * notes alone, or no diagnostics, do not make the check fail.
 */
#include "tools/reports.h"

#include <algorithm>

#include "tools/text.h"

namespace dotmenu {

std::string reports_text(const std::string& name, const CheckResult& result) {
  std::string shown_name = safe_name(name);
  std::string text;
  for (const Diagnostic& d : result.diagnostics) text += format_diagnostic(shown_name, d) + "\n";
  return text;
}

bool has_error(const CheckResult& result) {
  return std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& d) { return severity_of(d.fault) == Severity::kError; });
}

}  // namespace dotmenu
