/*
 * Gathers in one constructor what is derived from a document, and answers where a code is found.
 * `text` points into the bytes passed in, so they must outlive this object unchanged.
 */
#include "tools/source.h"

#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"

namespace dotmenu {

Source::Source(const DocumentBytes& document_in, std::string top_code_in)
    : document(document_in),
      text(reinterpret_cast<const char*>(document_in.data()), document_length(document_in)),
      lines(text),
      structure(read_structure(text, lines)),
      codes(document_in),
      top_code(std::move(top_code_in)),
      top(find(top_code)),
      utf8(is_utf8_document(document_in.data(), text.size())) {}

std::string Source::code_at(std::size_t feed) const {
  return std::string(reinterpret_cast<const char*>(document.data()) + feed + kSearchKeyCode, kCodeBytes);
}

std::optional<std::size_t> Source::find(std::string_view code) const {
  std::size_t feed = codes.find(code);
  if (feed == kNoDotLine) return std::nullopt;
  return feed;
}

// Gives the feed only when a search for the block's code ends at this very block; of two blocks
// sharing a code, at most one passes.
std::optional<std::size_t> Source::own_feed(const AuthorBlock& b) const {
  if (!b.feed) return std::nullopt;
  std::optional<std::size_t> found = find(b.code);
  if (found != b.feed) return std::nullopt;
  return found;
}

}  // namespace dotmenu
