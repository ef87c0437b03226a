#include "lsp/diagnostics_view.h"

#include <algorithm>
#include <cstring>

namespace dotmenu {

namespace {

constexpr char kSource[] = "dotmenu";
// U+FFFD, which an editor puts for each byte it could not decode.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kReplacementText[] =
    "the text holds U+FFFD: the editor did not read the file's bytes as they are (a code page 437 document "
    "opened as UTF-8?); reopen the file as code page 437, and the checks here are those of its bytes again";

// A report that says more about another: the note's words are given to the
// report as related information where the two name the same word.
struct Relation {
  Fault report;
  std::size_t report_arg;
  Fault note;
  std::size_t note_arg;
};

constexpr Relation kRelations[] = {
    {Fault::kDuplicateCode, 0, Fault::kFirstOfCode, 0},
    {Fault::kSharedStem, 1, Fault::kSharedStemFirst, 1},
};

int lsp_severity(Severity s) {
  switch (s) {
    case Severity::kError:
      return kSeverityError;
    case Severity::kWarning:
      return kSeverityWarning;
    case Severity::kNote:
      break;
  }
  return kSeverityInformation;
}

// The column the report names, counted in bytes from 1.
template <typename D>
auto column_of(const D& d, int) -> decltype(static_cast<std::size_t>(d.column)) {
  return static_cast<std::size_t>(d.column);
}
template <typename D>
std::size_t column_of(const D&, long) {
  return 1;
}

// The end of the report's range: the end of its line in the text.
std::size_t line_end_after(const Analysis& a, std::size_t at) {
  const std::string& t = a.text();
  std::size_t feed = t.find('\n', at);
  std::size_t end = feed == std::string::npos ? t.size() : feed;
  if (end > at && t[end - 1] == '\r') --end;
  return std::max(end, at);
}

}  // namespace

Json diagnostic_json(const OpenDocument& d, const Diagnostic& r) {
  std::size_t at = diagnostic_offset(*d.analysis, r);
  return {{"range", range_json(*d.positions, at, line_end_after(*d.analysis, at))},
          {"severity", lsp_severity(severity_of(r.fault))},
          {"source", kSource},
          {"message", diagnostic_message(r)}};
}

namespace {

void add_related(const OpenDocument& d, const std::string& uri, Json& out) {
  const std::vector<Diagnostic>& all = d.analysis->check().diagnostics;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const Relation& rel : kRelations) {
      if (all[i].fault != rel.report || all[i].args.size() <= rel.report_arg) continue;
      for (const Diagnostic& n : all) {
        if (n.fault != rel.note || n.args.size() <= rel.note_arg || n.args[rel.note_arg] != all[i].args[rel.report_arg]) {
          continue;
        }
        std::size_t at = diagnostic_offset(*d.analysis, n);
        out[i]["relatedInformation"].push_back(
            {{"location", {{"uri", uri}, {"range", range_json(*d.positions, at, line_end_after(*d.analysis, at))}}},
             {"message", diagnostic_message(n)}});
      }
    }
  }
}

}  // namespace

std::string diagnostic_message(const Diagnostic& d) {
  std::string line = format_diagnostic("", d);
  static const char* const kSeverityWords[] = {": error: ", ": warning: ", ": note: "};
  for (const char* word : kSeverityWords) {
    std::size_t at = line.find(word);
    if (at != std::string::npos) return line.substr(at + std::strlen(word));
  }
  return line;
}

std::size_t diagnostic_offset(const Analysis& a, const Diagnostic& d) {
  const LineTable& lines = a.lines();
  if (d.line == 0 || lines.count() == 0) return 0;
  if (d.line > lines.count()) return a.browsed().size();
  std::size_t start = lines.start(d.line);
  std::size_t column = column_of(d, 0);
  return std::min(start + (column > 0 ? column - 1 : 0), a.text().size());
}

Json published_diagnostics(const OpenDocument& d, const std::string& uri) {
  Json out = Json::array();
  for (const Diagnostic& r : d.analysis->check().diagnostics) out.push_back(diagnostic_json(d, r));
  add_related(d, uri, out);
  std::size_t fffd = d.analysis->text().find(kReplacement);
  if (fffd != std::string::npos) {
    out.push_back({{"range", range_json(*d.positions, fffd, fffd + std::strlen(kReplacement))},
                   {"severity", kSeverityWarning},
                   {"source", kSource},
                   {"message", kReplacementText}});
  }
  return out;
}

}  // namespace dotmenu
