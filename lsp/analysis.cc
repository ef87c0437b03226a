#include "lsp/analysis.h"

#include <algorithm>

#include "browser/document.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

std::string_view up_to_end_marker(const std::string& text) {
  std::size_t end = text.find(static_cast<char>(kEndMarker));
  return std::string_view(text).substr(0, end == std::string::npos ? text.size() : end);
}

}  // namespace

Analysis::Analysis(std::string text)
    : text_(std::move(text)),
      too_big_(text_.size() >= kDocumentSpace),
      document_(too_big_ ? DocumentBytes() : make_document(text_)),
      browsed_(too_big_ ? std::string_view() : up_to_end_marker(text_)),
      check_(too_big_ ? too_big_result() : check_document(document_, CheckOptions{})),
      lines_(browsed_),
      structure_(read_structure(browsed_, lines_)),
      utf8_(!too_big_ && is_utf8_document(document_.data(), browsed_.size())),
      browser_(too_big_ ? nullptr : std::make_unique<BrowserView>(document_)) {}

std::size_t Analysis::last_line_of(const AuthorBlock& b) const {
  if (b.up != 0) return b.up;
  auto next = std::upper_bound(structure_.blocks.begin(), structure_.blocks.end(), b.header,
                               [](std::size_t n, const AuthorBlock& other) { return n < other.header; });
  if (next == structure_.blocks.end()) return std::max(lines_.count(), b.header);
  return std::max(next->header - 1, b.header);
}

std::optional<std::size_t> Analysis::find(std::string_view code) const {
  if (browser_ == nullptr) return std::nullopt;
  return browser_->find(std::string(code));
}

std::string Analysis::child_prefix_at(std::size_t feed) const {
  return browser_ == nullptr ? "" : browser_->child_prefix_at(feed);
}

UpTarget Analysis::up_target_at(std::size_t feed) const {
  return browser_ == nullptr ? UpTarget{true, ""} : browser_->up_target_at(feed);
}

std::string Analysis::block_prefix(std::size_t feed) const {
  return browser_ == nullptr ? "" : browser_->block_steps(feed).first;
}

UpTarget Analysis::block_up(std::size_t feed) const {
  return browser_ == nullptr ? UpTarget{true, ""} : browser_->block_steps(feed).second;
}

std::vector<std::pair<int, std::size_t>> Analysis::children(std::string_view prefix) const {
  if (browser_ == nullptr) return {};
  return browser_->children(std::string(prefix));
}

std::string_view Analysis::title_of(std::size_t feed) const {
  if (browser_ == nullptr) return {};
  std::size_t shown_end = browser_->shown_end(feed);
  for (std::size_t from = feed + kHeaderBytes; from < shown_end && from < browsed_.size();) {
    std::size_t end = std::min({browsed_.find('\n', from), shown_end, browsed_.size()});
    std::string_view line = trimmed(browsed_.substr(from, end - from));
    if (!line.empty()) return line;
    from = end + 1;
  }
  return {};
}

const AuthorBlock* Analysis::block_with_header(std::size_t number) const {
  const AuthorBlock* b = block_holding(number);
  return b != nullptr && b->header == number ? b : nullptr;
}

const AuthorBlock* Analysis::block_holding(std::size_t number) const {
  auto after = std::upper_bound(structure_.blocks.begin(), structure_.blocks.end(), number,
                                [](std::size_t n, const AuthorBlock& b) { return n < b.header; });
  if (after == structure_.blocks.begin()) return nullptr;
  return &*(after - 1);
}

}  // namespace dotmenu
