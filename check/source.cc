#include "check/source.h"

#include <functional>
#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"

namespace dotmenu {

namespace {

std::optional<std::size_t> own_feed_of(const Source& s, const AuthorBlock& b) {
  if (!b.feed) return std::nullopt;
  if (s.find(b.code) != b.feed) return std::nullopt;
  return b.feed;
}

}  // namespace

Source::Source(const Walk& walk_in)
    : walk(walk_in),
      document(walk_in.document()),
      text(walk_in.text()),
      lines(text),
      structure(read_structure(text, lines)),
      codes(walk_in.codes()),
      top_code(Walk::top_code()),
      top(find(top_code)),
      utf8(walk_in.utf8()) {
  own_feeds_.reserve(structure.blocks.size());
  for (const AuthorBlock& b : structure.blocks) own_feeds_.push_back(own_feed_of(*this, b));
}

std::string Source::code_at(std::size_t feed) const {
  return std::string(reinterpret_cast<const char*>(document.data()) + feed + kSearchKeyCode, kCodeBytes);
}

std::optional<std::size_t> Source::find(std::string_view code) const {
  const WalkedBlock* b = walk.find(code);
  if (b == nullptr) return std::nullopt;
  return b->feed;
}

std::optional<std::size_t> Source::own_feed(const AuthorBlock& b) const {
  const std::vector<AuthorBlock>& blocks = structure.blocks;
  // Every pass asks this of each block in turn, so the answers for the
  // document's own blocks are found once.
  std::less<const AuthorBlock*> before;
  if (!before(&b, blocks.data()) && before(&b, blocks.data() + blocks.size())) {
    return own_feeds_[static_cast<std::size_t>(&b - blocks.data())];
  }
  return own_feed_of(*this, b);
}

}  // namespace dotmenu
