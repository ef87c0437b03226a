#include "lsp/codes.h"

#include <set>

#include "browser/document.h"
#include "browser/navigation.h"
#include "lsp/code_places.h"
#include "lsp/places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// CompletionItemKind of a block code: Module, as the outline's SymbolKind
// of a block, so that an editor shows one icon for a block in both; a block
// is a unit of the document that a code names, not a reference to one.
constexpr int kCodeItemKind = 9;

bool printable(const std::string& code) {
  for (char c : code) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

void add_location(Json& out, const OpenDocument& d, const std::string& uri, std::size_t from, std::size_t to) {
  out.push_back({{"uri", uri}, {"range", range_json(*d.positions, from, to)}});
}

}  // namespace

Json definition(const OpenDocument& d, const std::string& uri, const Json& params) {
  Place p = place_at(d, params);
  const Analysis& a = *d.analysis;
  Json out = Json::array();
  switch (p.kind) {
    case PlaceKind::kHeader:
      out.push_back(header_location(d, uri, p.feed));
      break;
    case PlaceKind::kChoice:
      for (const auto& [key, feed] : a.children(p.prefix)) out.push_back(header_location(d, uri, feed));
      break;
    case PlaceKind::kUp: {
      Step up = a.up_step_at(p.feed);
      std::optional<std::size_t> feed = up.kind == StepKind::kCode ? a.find(up.code) : std::nullopt;
      if (feed) out.push_back(header_location(d, uri, *feed));
      break;
    }
    case PlaceKind::kChoiceRow:
      out.push_back(header_location(d, uri, p.feed));
      break;
    case PlaceKind::kNone:
      break;
  }
  return out;
}

Json references(const OpenDocument& d, const std::string& uri, const Json& params) {
  Place p = place_at(d, params);
  Json out = Json::array();
  if (p.kind != PlaceKind::kHeader) return out;
  const Analysis& a = *d.analysis;
  // Only the header that the search finds is ever led to.
  if (a.find(p.code) != p.feed) return out;
  auto context = params.find("context");
  if (context != params.end() && context->is_object() && context->value("includeDeclaration", false)) {
    out.push_back(header_location(d, uri, p.feed));
  }
  for (std::size_t feed : choice_lines_giving(a, p.code.substr(0, kChildPrefixBytes))) {
    out.push_back({{"uri", uri}, {"range", dot_line_range(d, feed)}});
  }
  for (const ByteSpan& row : rows_offering(a, p.code)) add_location(out, d, uri, row.from, row.to);
  for (std::size_t feed : up_lines_naming(a, p.code)) out.push_back({{"uri", uri}, {"range", dot_line_range(d, feed)}});
  return out;
}

Json completion(const OpenDocument& d, const std::string&, const Json& params) {
  const Analysis& a = *d.analysis;
  Json items = Json::array();
  std::optional<std::size_t> offset = d.positions->offset_of(position_param(params));
  if (!offset || a.too_big() || *offset > a.browsed().size() || a.lines().count() == 0) return items;
  std::size_t line = a.lines().number_at(*offset);
  std::size_t start = a.lines().start(line);
  std::string_view text = a.lines().text(line);
  bool up_line = text.size() >= kDotAndLetter && text[0] == kConfigChars[kMarker] && text[1] == kUpLetter;
  if (line == 1 || !up_line || *offset < start + kDotAndLetter) return items;
  Json range = range_json(*d.positions, start + kDotAndLetter, start + text.size());
  std::set<std::string> seen;
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.code.size() != kCodeBytes || !printable(b.code) || !seen.insert(b.code).second) continue;
    if (!b.feed || a.find(b.code) != *b.feed) continue;
    items.push_back({{"label", b.code},
                     {"kind", kCodeItemKind},
                     {"detail", block_title(a, *b.feed)},
                     {"textEdit", {{"range", range}, {"newText", b.code}}}});
  }
  return items;
}

}  // namespace dotmenu
