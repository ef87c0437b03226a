/*
 * Matches the author's blocks to the walk's records and answers lookups by code. The constructor
 * settles each match once, and `run_of` and `own_feed` draw on that list.
 */
#include "check/source.h"

#include <functional>
#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"

namespace dotmenu {

namespace {

const WalkedBlock* run_of_block(const Walk& walk, const AuthorBlock& b) {
  if (!b.feed) return nullptr;
  const WalkedBlock* r = walk.find(b.code);
  // The search gives one place per code: of two blocks with one code, at feeds 10 and 90, a record
  // at 10 goes to the first and the second gets null.
  return r != nullptr && r->feed == *b.feed ? r : nullptr;
}

}  // namespace

// Members are initialised in the header's order, which matters: `structure` reads `text` and
// `lines`, and `find` needs `walk`.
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
  runs_.reserve(structure.blocks.size());
  for (const AuthorBlock& b : structure.blocks) runs_.push_back(run_of_block(walk, b));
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
  const WalkedBlock* r = run_of(b);
  if (r == nullptr) return std::nullopt;
  return r->feed;
}

const WalkedBlock* Source::run_of(const AuthorBlock& b) const {
  const std::vector<AuthorBlock>& blocks = structure.blocks;
  // Every pass asks this of each block in turn, so the answers for the
  // document's own blocks are found once.
  std::less<const AuthorBlock*> before;
  // `std::less` orders even unrelated pointers, which a bare `<` need not; a block held elsewhere
  // is looked up afresh.
  if (!before(&b, blocks.data()) && before(&b, blocks.data() + blocks.size())) {
    return runs_[static_cast<std::size_t>(&b - blocks.data())];
  }
  return run_of_block(walk, b);
}

}  // namespace dotmenu
