/*
 * Does the work for one text in the constructor and answers later queries from the results. The
 * code index is made over the loaded bytes, the walk over the bytes and the index, the checker's
 * source from the walk, and the reports from both. The lookups then go between lines, codes and
 * line feed offsets by binary search over the author's blocks or by asking the walk and the index.
 */
#include "lsp/analysis.h"

#include <algorithm>

#include "browser/document.h"
#include "check/checker.h"
#include "lsp/block_screen.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// What a text too big to load is walked as: a document of no bytes.
const DocumentBytes& no_document() {
  static const DocumentBytes empty = make_document("");
  return empty;
}

}  // namespace

// Fields are initialized in the order the header declares them, and later ones read earlier ones,
// so that order must stay. A text of `kDocumentSpace` bytes or more counts as too big; its index
// and walk run over the empty document.
Analysis::Analysis(std::string text)
    : text_(make_document(text)),
      length_(text.size()),
      too_big_(length_ >= kDocumentSpace),
      codes_(too_big_ ? no_document() : text_),
      walk_(too_big_ ? no_document() : text_, codes_,
            !too_big_ && is_utf8_document(text_.data(), text_.size())),
      source_(walk_),
      diagnostics_(too_big_ ? too_big_result().diagnostics : check_walk(source_, walk_, CheckOptions{})) {}

// `length_` keeps the end markers stored after the text out of the view.
std::string_view Analysis::text() const { return {reinterpret_cast<const char*>(text_.data()), length_}; }

std::size_t Analysis::last_line_of(const AuthorBlock& b) const {
  if (b.up != 0) return b.up;
  const std::vector<AuthorBlock>& blocks = structure().blocks;
  auto next = std::upper_bound(blocks.begin(), blocks.end(), b.header,
                               [](std::size_t n, const AuthorBlock& other) { return n < other.header; });
  if (next == blocks.end()) return std::max(lines().count(), b.header);
  // The maximum keeps the end from falling before the block's own header.
  return std::max(next->header - 1, b.header);
}

const AuthorBlock* Analysis::block_with_header(std::size_t number) const {
  const AuthorBlock* b = block_holding(number);
  return b != nullptr && b->header == number ? b : nullptr;
}

const AuthorBlock* Analysis::block_holding(std::size_t number) const {
  const std::vector<AuthorBlock>& blocks = structure().blocks;
  auto after = std::upper_bound(blocks.begin(), blocks.end(), number,
                                [](std::size_t n, const AuthorBlock& b) { return n < b.header; });
  if (after == blocks.begin()) return nullptr;
  return &*(after - 1);
}

std::optional<std::size_t> Analysis::find(std::string_view code) const {
  if (code.size() != kCodeBytes) return std::nullopt;
  std::size_t feed = codes_.find(code);
  if (feed == kNoDotLine) return std::nullopt;
  return feed;
}

std::string Analysis::child_prefix_at(std::size_t feed) const {
  Step s = choice_step_at(feed);
  return s.kind == StepKind::kCode ? s.code : "";
}

std::string Analysis::block_prefix(std::size_t feed) const {
  const WalkedBlock* b = walk_.block_at(feed);
  return b != nullptr && b->down.kind == StepKind::kCode ? b->down.code : "";
}

std::vector<std::pair<unsigned char, std::size_t>> Analysis::codes_with_prefix(std::string_view prefix) const {
  std::vector<std::pair<unsigned char, std::size_t>> out;
  if (prefix.size() != kChildPrefixBytes) return out;
  for (const IndexedCode& c : codes_.with_prefix(prefix)) out.emplace_back(c.code.back(), c.feed);
  return out;
}

std::string_view Analysis::title_of(std::size_t feed) const {
  if (const WalkedBlock* b = walk_.block_at(feed)) return b->title;
  std::string_view header = lines().text(line_of_feed(feed));
  // The minimum keeps `substr` from throwing on a header line shorter than the dot and code.
  return trimmed(header.substr(std::min(header.size(), kDotAndCodeBytes)));
}

std::vector<std::string> Analysis::first_screen(std::size_t feed) const {
  // The `dotmenu::` is needed because the member of the same name hides the free function.
  return too_big_ ? std::vector<std::string>{} : dotmenu::first_screen(text_, feed);
}

}  // namespace dotmenu
