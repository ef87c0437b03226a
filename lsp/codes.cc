#include "lsp/codes.h"

#include <bitset>
#include <set>

#include "browser/document.h"
#include "browser/navigation.h"
#include "lsp/places.h"
#include "text/choice_row.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// CompletionItemKind of a block code.
constexpr int kCodeItemKind = 18;  // Reference
// The bytes of ".z" before an up line's code.
constexpr std::size_t kUpCodeAt = kDotAndLetter;

bool printable(const std::string& code) {
  for (char c : code) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// The dot lines of `role` whose text begins with `letter` after the ".".
template <typename Visit>
void for_each_dot(const Analysis& a, DotRole role, char letter, Visit&& visit) {
  for (const DotLine& dot : a.structure().dots) {
    if (dot.role != role || !dot.feed) continue;
    std::string_view text = a.lines().text(dot.line);
    if (text.size() > 1 && text[1] == letter) visit(dot);
  }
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
      for (const auto& [key, feed] : a.browser()->children(p.prefix)) out.push_back(header_location(d, uri, feed));
      break;
    case PlaceKind::kUp: {
      UpTarget up = a.browser()->up_target_at(p.feed);
      std::optional<std::size_t> feed = up.ends ? std::nullopt : a.browser()->find(up.code);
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
  BrowserView& browser = *a.browser();
  // Only the header that the search finds is ever led to.
  if (browser.find(p.code) != p.feed) return out;
  auto context = params.find("context");
  if (context != params.end() && context->is_object() && context->value("includeDeclaration", false)) {
    out.push_back(header_location(d, uri, p.feed));
  }
  std::string prefix = p.code.substr(0, kChildPrefixBytes);
  unsigned char key = static_cast<unsigned char>(p.code.back());
  // The choice lines whose stem gives it, and the rows that offer its key in their blocks.
  std::set<std::size_t> parents;
  for_each_dot(a, DotRole::kChoice, kChoiceLetter, [&](const DotLine& dot) {
    if (browser.child_prefix_at(*dot.feed) != prefix) return;
    add_location(out, d, uri, (*dot.feed + 1), (*dot.feed + 1) + a.lines().text(dot.line).size());
  });
  // The rows that offer its key, in the blocks that keys reach and whose key selects it.
  const Outline& outline = a.check().outline;
  for (const ReachedBlock& parent : outline.blocks) {
    bool selects = false;
    for (const auto& [k, child] : parent.children)
      selects = selects || (k == key && outline.blocks[child].code == p.code);
    std::optional<std::size_t> feed = selects ? browser.find(parent.code) : std::nullopt;
    const AuthorBlock* b = feed ? a.block_with_header(a.line_of_feed(*feed)) : nullptr;
    if (b == nullptr) continue;
    std::bitset<256> keys;
    for (const auto& [k, child] : parent.children) keys.set(k);
    for (std::size_t line = b->header + 1; line <= a.last_line_of(*b); ++line) {
      ChoiceRow row = find_choice_line(a.lines().text(line), keys);
      if (row.key != key) continue;
      std::size_t at = a.lines().start(line) + row.at;
      add_location(out, d, uri, at, at + row.length);
    }
  }
  // The up lines that name it.
  for_each_dot(a, DotRole::kUp, kUpLetter, [&](const DotLine& dot) {
    UpTarget up = browser.up_target_at(*dot.feed);
    if (up.ends || up.code != p.code) return;
    add_location(out, d, uri, (*dot.feed + 1), (*dot.feed + 1) + a.lines().text(dot.line).size());
  });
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
  if (line == 1 || text.substr(0, kUpCodeAt) != ".z" || *offset < start + kUpCodeAt) return items;
  Json range = range_json(*d.positions, start + kUpCodeAt, start + text.size());
  std::set<std::string> seen;
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.code.size() != kCodeBytes || !printable(b.code) || !seen.insert(b.code).second) continue;
    if (!b.feed || a.browser()->find(b.code) != *b.feed) continue;
    items.push_back({{"label", b.code},
                     {"kind", kCodeItemKind},
                     {"detail", header_title(a, *b.feed)},
                     {"textEdit", {{"range", range}, {"newText", b.code}}}});
  }
  return items;
}

}  // namespace dotmenu
