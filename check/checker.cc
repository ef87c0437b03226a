#include "check/checker.h"

#include <utility>

#include "browser/document.h"
#include "check/block_checks.h"
#include "check/document_checks.h"
#include "check/dot_line_checks.h"
#include "check/family_checks.h"
#include "check/report_list.h"
#include "check/row_checks.h"
#include "check/source.h"
#include "check/unreached.h"
#include "check/wide_lines.h"

namespace dotmenu {

CheckResult check_document(const DocumentBytes& document, const CheckOptions& options) {
  CodeIndex codes(document);
  Walk walk(document, codes, is_utf8_document(document.data(), document.size()));
  std::vector<Diagnostic> diagnostics = check_walk(walk, options);
  if (!options.outline) return {std::move(diagnostics), {}};
  return {std::move(diagnostics), std::move(walk).take_outline()};
}

// Each pass takes the records it needs and returns its own, in this order;
// the reports are put in line order at the end, and reports at one line
// keep the order of the passes that made them.
std::vector<Diagnostic> check_walk(const Walk& walk, const CheckOptions& options) {
  return check_walk(Source(walk), walk, options);
}

std::vector<Diagnostic> check_walk(const Source& source, const Walk& walk, const CheckOptions& options) {
  ReportList reports;
  // The document as a whole.
  reports.append(check_end_marker(source));
  reports.append(check_line_ends(source));
  reports.append(check_top(source));
  // Each block, dot line and parent against what the browser makes of it.
  Findings blocks = check_blocks(source, walk, options);
  reports.append(std::move(blocks.reports));
  Findings dot_lines = check_dot_lines(source, walk);
  reports.append(std::move(dot_lines.reports));
  Findings children = check_children(source, walk);
  reports.append(std::move(children.reports));
  reports.append(check_rows(source, walk));
  SharedStems shared = check_shared_stems(source, walk);
  reports.append(std::move(shared.reports));
  reports.append(check_up_lines_lead_back(source, walk, shared.children));
  // Every path of keys from the top block, and what it leaves out.
  Explained explained = blocks.explained;
  explained.add(dot_lines.explained);
  explained.add(children.explained);
  reports.append(check_unreached(source, walk, explained));
  reports.append(check_wide_lines(source, walk));
  return std::move(reports).in_line_order();
}

CheckResult too_big_result() { return {{{1, Fault::kTooBig, {std::to_string(kDocumentSpace)}, kLineColumn}}, {}}; }

}  // namespace dotmenu
