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

// Space, control bytes and DEL fail. So does a byte from 0x80 up, whether char is signed
// (negative, so below 0x21) or unsigned (above 0x7E).
bool printable(const std::string& code) {
  for (char c : code) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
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
      for (const auto& [key, feed] : a.codes_with_prefix(p.prefix)) out.push_back(header_location(d, uri, feed));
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

namespace {

// Every place of what the position names: a code's, or a stem's.
std::vector<CodePlace> places_named_at(const OpenDocument& d, const Json& params) {
  const Analysis& a = *d.analysis;
  Named n = named_at(a, place_at(d, params));
  if (n.kind == Named::kCode) return places_of_code(a, n.name);
  if (n.kind == Named::kStem) return places_of_stem(a, n.name);
  return {};
}

// A place as references give it: a header line by its "." and code, a
// choice or up line whole, a row by its key.
Json location_of(const OpenDocument& d, const std::string& uri, const CodePlace& c) {
  switch (c.kind) {
    case CodePlaceKind::kHeader:
      return header_location(d, uri, c.feed);
    case CodePlaceKind::kChoiceLine:
    case CodePlaceKind::kUpLine:
      return {{"uri", uri}, {"range", dot_line_range(d, c.feed)}};
    case CodePlaceKind::kRow:
      break;
  }
  return {{"uri", uri}, {"range", range_json(*d.positions, c.name.from, c.name.to)}};
}

// DocumentHighlightKind: where a code is defined, and where it is read.
constexpr int kHighlightText = 1;
constexpr int kHighlightRead = 2;
constexpr int kHighlightWrite = 3;

}  // namespace

Json references(const OpenDocument& d, const std::string& uri, const Json& params) {
  auto context = params.find("context");
  bool declaration = context != params.end() && context->is_object() && context->value("includeDeclaration", false);
  Json out = Json::array();
  for (const CodePlace& c : places_named_at(d, params)) {
    if (c.kind != CodePlaceKind::kHeader || declaration) out.push_back(location_of(d, uri, c));
  }
  return out;
}

Json document_highlight(const OpenDocument& d, const std::string&, const Json& params) {
  std::vector<CodePlace> places = places_named_at(d, params);
  bool stem = !places.empty() && places.front().kind == CodePlaceKind::kChoiceLine;
  Json out = Json::array();
  for (const CodePlace& c : places) {
    int kind = stem ? kHighlightText : c.kind == CodePlaceKind::kHeader ? kHighlightWrite : kHighlightRead;
    out.push_back({{"range", range_json(*d.positions, c.name.from, c.name.to)}, {"kind", kind}});
  }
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
                     {"detail", utf8_or_glyphs(block_title(a, *b.feed), a.utf8())},
                     {"textEdit", {{"range", range}, {"newText", b.code}}}});
  }
  return items;
}

}  // namespace dotmenu
