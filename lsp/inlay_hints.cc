/*
 * Labels line ends with where they lead: a choice row gets its child's code and title, an up line
 * what z does there. Rows come from offered_rows and up lines from the structure's dots; both pass
 * through one lambda that places the label and drops lines outside the request. Rows come first in
 * the answer, so hints are not in line order.
 */
#include "lsp/inlay_hints.h"

#include <limits>

#include "browser/document.h"
#include "lsp/code_places.h"
#include "lsp/places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

constexpr char kArrow[] = "\xE2\x86\x92 ";  // U+2192 and a blank

// "→ CODE TITLE" for the block at `feed`.
std::string leads_to(const Analysis& a, const std::string& code, std::size_t feed) {
  std::string title = utf8_or_glyphs(block_title(a, feed), a.utf8());
  return kArrow + utf8_or_glyphs(code, a.utf8()) + (title.empty() ? "" : " " + title);
}

// What z does from the up line whose line feed is at `feed`.
std::string up_label(const Analysis& a, std::size_t feed) {
  Step up = a.up_step_at(feed);
  if (up.kind != StepKind::kCode) return std::string(kArrow) + "ends dotmenu";
  std::optional<std::size_t> target = a.find(up.code);
  if (!target) return kArrow + utf8_or_glyphs(up.code, a.utf8()) + " (not in the document)";
  return leads_to(a, up.code, *target);
}

struct LineRange {
  // The defaults span every line, so a request without a range gets all hints; both ends are
  // inclusive.
  std::size_t first = 0, last = std::numeric_limits<std::size_t>::max();
};

LineRange lines_asked(const Json& params) {
  LineRange r;
  auto range = params.find("range");
  if (range == params.end() || !range->is_object()) return r;
  r.first = position_param({{"position", range->value("start", Json::object())}}).line;
  r.last = position_param({{"position", range->value("end", Json::object())}}).line;
  return r;
}

}  // namespace

Json inlay_hints(const OpenDocument& d, const std::string&, const Json& params) {
  const Analysis& a = *d.analysis;
  Json out = Json::array();
  if (a.too_big()) return out;
  LineRange asked = lines_asked(params);
  auto add = [&](std::size_t line, std::string label) {
    std::size_t end = a.lines().start(line) + a.lines().text(line).size();
    Position at = d.positions->at(end);
    // `line` counts from 1 but protocol lines count from 0, so the converted position is compared.
    if (at.line < asked.first || at.line > asked.last) return;
    out.push_back({{"position", position_json(at)}, {"label", std::move(label)}, {"paddingLeft", true}});
  };
  // A row of two columns gives two entries, hence two hints at the same line end.
  for (const OfferedRow& row : offered_rows(a)) add(row.line, leads_to(a, row.code, row.feed));
  for (const DotLine& dot : a.structure().dots) {
    std::string_view text = a.lines().text(dot.line);
    // The label is worked out from the line feed in front, so a dot line without one gets none.
    if (dot.role == DotRole::kUp && dot.feed && text.size() > 1 && text[1] == kUpLetter) {
      add(dot.line, up_label(a, *dot.feed));
    }
  }
  return out;
}

}  // namespace dotmenu
