#include "lsp/diagnostics_view.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "lsp/latin1_reading.h"

namespace dotmenu {

namespace {

constexpr char kSource[] = "dotmenu";
// U+FFFD, which an editor puts for each byte it could not decode.
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kReplacementText[] =
    "the text holds U+FFFD: the editor did not read the file's bytes as they are (a code page 437 document "
    "opened as UTF-8?); reopen the file as code page 437, and the checks here are those of its bytes again";
// How to open a file as code page 437, in each editor that can.
constexpr char kOpenAsCp437[] =
    "open it as code page 437 (in Vim and Neovim :e ++enc=cp437, in Emacs C-x RET r cp437 RET, in another "
    "editor its way to reopen a file in another encoding), so that the text holds the characters dotmenu shows";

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

// The end of the report's range: the end of its line in the text.
std::size_t line_end_after(const Analysis& a, std::size_t at) {
  std::string_view t = a.text();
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
  const std::vector<Diagnostic>& all = d.analysis->diagnostics();
  for (const Relation& rel : kRelations) {
    // The notes of this relation by the word they name, so that a document
    // of thousands of reports is read once, not once for each report.
    std::multimap<std::string, const Diagnostic*> notes;
    for (const Diagnostic& n : all) {
      if (n.fault == rel.note && n.args.size() > rel.note_arg) notes.emplace(n.args[rel.note_arg], &n);
    }
    if (notes.empty()) continue;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].fault != rel.report || all[i].args.size() <= rel.report_arg) continue;
      auto [from, to] = notes.equal_range(all[i].args[rel.report_arg]);
      for (auto it = from; it != to; ++it) {
        std::size_t at = diagnostic_offset(*d.analysis, *it->second);
        out[i]["relatedInformation"].push_back(
            {{"location", {{"uri", uri}, {"range", range_json(*d.positions, at, line_end_after(*d.analysis, at))}}},
             {"message", diagnostic_message(*it->second)}});
      }
    }
  }
}

}  // namespace

std::string diagnostic_message(const Diagnostic& d) {
  // The line with no file: ":LINE:COLUMN: SEVERITY: TEXT".
  std::string line = format_diagnostic("", d);
  std::string word = std::string(": ") + severity_name(severity_of(d.fault)) + ": ";
  std::size_t at = line.find(word);
  return at == std::string::npos ? line : line.substr(at + word.size());
}

std::size_t diagnostic_offset(const Analysis& a, const Diagnostic& d) {
  const LineTable& lines = a.lines();
  if (d.line == 0 || lines.count() == 0) return 0;
  if (d.line > lines.count()) return a.browsed().size();
  std::size_t start = lines.start(d.line);
  return std::min(start + (d.column > 0 ? d.column - 1 : 0), a.text().size());
}

Json published_diagnostics(const OpenDocument& d, const std::string& uri) {
  Json out = Json::array();
  for (const Diagnostic& r : d.analysis->diagnostics()) out.push_back(diagnostic_json(d, r));
  add_related(d, uri, out);
  std::size_t fffd = d.analysis->text().find(kReplacement);
  if (fffd != std::string::npos) {
    out.push_back({{"range", range_json(*d.positions, fffd, fffd + std::strlen(kReplacement))},
                   {"severity", kSeverityWarning},
                   {"source", kSource},
                   {"message", kReplacementText}});
  } else if (std::optional<Latin1Tell> latin1 = latin1_reading(d.analysis->text())) {
    out.push_back({{"range", range_json(*d.positions, latin1->from, latin1->to)},
                   {"severity", kSeverityWarning},
                   {"source", kSource},
                   {"message", "the text holds " + latin1->read + " where code page 437 shows " + latin1->meant +
                                   ": the editor read the file as Latin-1; " + kOpenAsCp437}});
  }
  return out;
}

}  // namespace dotmenu
