#include "lsp/outline.h"

#include <vector>

#include "browser/navigation.h"
#include "browser/prompt.h"
#include "text/shown.h"
#include "check/tree_view.h"
#include "lsp/places.h"

namespace dotmenu {

namespace {

// SymbolKind: a block, and the group of blocks no key reaches.
constexpr int kBlockKind = 2;  // Module
constexpr int kGroupKind = 3;  // Namespace
constexpr char kUnreachedGroup[] = "not reached by any key";
// FoldingRangeKind of a block.
constexpr char kFoldKind[] = "region";

// The bytes from the start of line `first` to the end of line `last` (numbered by line feed).
std::pair<std::size_t, std::size_t> line_span(const Analysis& a, std::size_t first, std::size_t last) {
  const LineTable& lines = a.lines();
  std::size_t from = lines.start(first);
  std::size_t to = lines.start(last) + lines.text(last).size();
  return {from, std::max(from, to)};
}

// A symbol for the block whose dot line's line feed is at `feed`.
Json block_symbol(const OpenDocument& d, std::size_t feed, const std::string& name, const std::string& detail) {
  const Analysis& a = *d.analysis;
  std::size_t header = a.line_of_feed(feed);
  const AuthorBlock* b = a.block_with_header(header);
  auto [from, to] = line_span(a, header, b != nullptr ? a.last_line_of(*b) : header);
  std::size_t code_from = feed + 1;
  std::size_t code_to = std::min(code_from + kDotAndCodeBytes, to);
  // Each member moved in: a document of thousands of blocks makes as many symbols.
  Json s = Json::object();
  s.emplace("name", name.empty() ? std::string("(empty)") : utf8_or_glyphs(name, d.analysis->utf8()));
  s.emplace("kind", kBlockKind);
  s.emplace("range", range_json(*d.positions, from, to));
  s.emplace("selectionRange", range_json(*d.positions, code_from, std::max(code_from, code_to)));
  s.emplace("children", Json::array());
  if (!detail.empty()) s.emplace("detail", utf8_or_glyphs(detail, d.analysis->utf8()));
  return s;
}

// The detail of an outline entry: the key and the title, with the marks
// --tree gives; past `kIndentedDepth` levels its depth first, as --tree's "[N]".
std::string entry_detail(const ReachedBlock& b, const TreeEntry& e, bool utf8) {
  std::string detail = b.title.empty() ? "" : shown(b.title, utf8);
  auto add = [&](const std::string& more) { detail += (detail.empty() ? "" : " ") + more; };
  if (e.key >= 0)
    detail = "key " + key_typed(static_cast<unsigned char>(e.key)) + (detail.empty() ? "" : ": " + detail);
  if (e.above) add("(above)");
  if (e.other_reaches > 0) add("(" + std::to_string(e.other_reaches) + " other reaches)");
  if (e.depth > kIndentedDepth) detail = "[" + std::to_string(e.depth) + "]" + (detail.empty() ? "" : " " + detail);
  return detail;
}

// How deep an entry of `depth` is nested: as deep as it is down to
// `kIndentedDepth`, and every deeper entry one level below that, so that
// no client meets a tree nested deeper than that.
std::size_t nesting_of(int depth) { return static_cast<std::size_t>(std::min(depth, kIndentedDepth + 1)); }

// The reached blocks, as the outline of --tree lists them, nested by depth.
Json reached_symbols(const OpenDocument& d) {
  const Analysis& a = *d.analysis;
  const Outline& outline = a.walk().outline();
  Json top = Json::array();
  std::vector<Json*> open;  // the symbol at each depth on the way down to the last one
  walk_tree(outline, [&](const TreeEntry& e) {
    const ReachedBlock& b = outline.blocks[e.block];
    Json s = block_symbol(d, b.feed, b.code, entry_detail(b, e, outline.utf8));
    std::size_t depth = std::min(nesting_of(e.depth), open.size());
    open.resize(depth);
    Json& list = depth == 0 ? top : (*open.back())["children"];
    list.push_back(std::move(s));
    open.push_back(&list.back());
  });
  return top;
}

}  // namespace

Json document_symbols(const OpenDocument& d, const std::string&, const Json&) {
  const Analysis& a = *d.analysis;
  Json symbols = a.too_big() ? Json::array() : reached_symbols(d);
  // Every block the walk's reach met, listed in the tree or not, is reached.
  Json unreached = Json::array();
  for (const AuthorBlock& b : a.structure().blocks) {
    if (!b.feed || a.walk().reached(*b.feed)) continue;
    unreached.push_back(block_symbol(d, *b.feed, b.code, block_title(a, *b.feed)));
  }
  if (!unreached.empty()) {
    std::size_t from = a.structure().blocks.empty() ? 0 : a.structure().blocks.front().feed.value_or(0);
    Json group = {{"name", kUnreachedGroup},
                  {"kind", kGroupKind},
                  {"range", range_json(*d.positions, from, a.browsed().size())},
                  {"selectionRange", range_json(*d.positions, from, from)},
                  {"children", std::move(unreached)}};
    // The group spans its children.
    group["range"]["start"] = group["children"].front()["range"]["start"];
    group["range"]["end"] = group["children"].back()["range"]["end"];
    group["selectionRange"] = group["children"].front()["selectionRange"];
    symbols.push_back(std::move(group));
  }
  return symbols;
}

Json folding_ranges(const OpenDocument& d, const std::string&, const Json&) {
  const Analysis& a = *d.analysis;
  Json ranges = Json::array();
  for (const AuthorBlock& b : a.structure().blocks) {
    auto [from, to] = line_span(a, b.header, a.last_line_of(b));
    std::size_t first = d.positions->at(from).line;
    std::size_t last = d.positions->at(to).line;
    if (last <= first) continue;
    ranges.push_back({{"startLine", first}, {"endLine", last}, {"kind", kFoldKind}});
  }
  return ranges;
}

}  // namespace dotmenu
