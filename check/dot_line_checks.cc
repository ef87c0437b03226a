#include "check/dot_line_checks.h"

#include <string>
#include <string_view>

#include "browser/document.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

void check_stem(const Source& s, Probe& probe, const DotLine& d, Findings& out) {
  std::string_view stem = s.lines.text(d.line).substr(kDotAndLetter);
  if (stem.size() >= kStemBytes) return;
  out.explained.add_stem(stem);
  out.reports.add(d.line, Fault::kShortStem, {quoted(stem), quoted(probe.child_prefix_at(*d.feed))}, kNameColumn);
}

void check_up_line(const Source& s, Probe& probe, const DotLine& d, Findings& out) {
  std::optional<std::string> code = probe.up_code_at(*d.feed);
  if (!code) return;  // the top marker names no block
  std::string_view written = s.lines.text(d.line).substr(kDotAndLetter);
  if (written.size() < kCodeBytes) {
    out.reports.add(d.line, Fault::kShortUpCode, {quoted(written), quoted(*code)}, kNameColumn);
    return;
  }
  // Without a top block, that one fault is reported once, at line 1.
  if (!s.find(*code) && (s.top || *code != s.top_code)) {
    out.reports.add(d.line, Fault::kUpNamesMissingBlock, {quoted(*code)}, kNameColumn);
  }
}

}  // namespace

Findings check_dot_lines(const Source& source, Probe& probe) {
  Findings out;
  for (const DotLine& d : source.structure.dots) {
    if (!d.feed) continue;
    if (d.role == DotRole::kChoice) check_stem(source, probe, d, out);
    if (d.role == DotRole::kUp) check_up_line(source, probe, d, out);
  }
  return out;
}

}  // namespace dotmenu
