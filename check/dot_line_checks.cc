/*
 * Goes through the structure's dot lines and compares the bytes written on each choice or up line
 * with the step that the walk takes from it. Reports and explained stems gather in one `Findings`,
 * in the order of the dot lines.
 */
#include "check/dot_line_checks.h"

#include <string>
#include <string_view>

#include "browser/document.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

void check_stem(const Source& s, const Walk& walk, const DotLine& d, Findings& out) {
  std::string_view stem = s.lines.text(d.line).substr(kDotAndLetter);
  if (stem.size() >= kStemBytes) return;
  out.explained.add_stem(stem);
  // The message sets the few bytes written on the line beside the code that the walk takes from
  // there.
  out.reports.add(d.line, Fault::kShortStem, {quoted(stem), quoted(walk.step_from_choice_line(*d.feed).code)}, kNameColumn);
}

void check_up_line(const Source& s, const Walk& walk, const DotLine& d, Findings& out) {
  Step up = walk.step_from_up_line(*d.feed);
  if (up.kind != StepKind::kCode) return;  // the top marker names no block
  std::string_view written = s.lines.text(d.line).substr(kDotAndLetter);
  if (written.size() < kCodeBytes) {
    out.reports.add(d.line, Fault::kShortUpCode, {quoted(written), quoted(up.code)}, kNameColumn);
    // A code cut short gets this one report and is not looked up as a missing block too.
    return;
  }
  // Without a top block, that one fault is reported once, at line 1.
  if (!s.find(up.code) && (s.top || up.code != s.top_code)) {
    out.reports.add(d.line, Fault::kUpNamesMissingBlock, {quoted(up.code)}, kNameColumn);
  }
}

}  // namespace

Findings check_dot_lines(const Source& source, const Walk& walk) {
  Findings out;
  for (const DotLine& d : source.structure.dots) {
    // Both checks dereference `feed`, so a line without one has to be skipped before they run.
    if (!d.feed) continue;
    if (d.role == DotRole::kChoice) check_stem(source, walk, d, out);
    if (d.role == DotRole::kUp) check_up_line(source, walk, d, out);
  }
  return out;
}

}  // namespace dotmenu
