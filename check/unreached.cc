#include "check/unreached.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/navigation.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// The blocks no key reaches, and who is whose parent among them.
struct Unreached {
  struct Block {
    const AuthorBlock* block;
    std::string_view child_prefix;  // empty when its down step finds no choice line
  };
  std::vector<Block> blocks;
  std::vector<std::pair<std::string_view, std::size_t>> by_code;  // code and index in `blocks`, by code
  std::vector<std::string_view> prefixes;                         // the child prefix each of `blocks` gives, in order
};

Unreached unreached_blocks(const Source& s, const Explained& explained) {
  Unreached u;
  for (const AuthorBlock& b : s.structure.blocks) {
    const WalkedBlock* run = s.run_of(b);
    if (run == nullptr || run->reach || explained.covers(b)) continue;
    const WalkedBlock& r = *run;
    bool has_stem = r.down.kind == StepKind::kCode;
    u.by_code.emplace_back(b.code, u.blocks.size());
    u.blocks.push_back({&b, has_stem ? std::string_view(r.down.code) : std::string_view()});
    if (has_stem) u.prefixes.push_back(r.down.code);
  }
  // The search finds each block at its own header line, so no two share a code.
  std::sort(u.by_code.begin(), u.by_code.end());
  std::sort(u.prefixes.begin(), u.prefixes.end());
  return u;
}

bool has_unreached_parent(const Unreached& u, std::size_t i) {
  const Unreached::Block& b = u.blocks[i];
  std::string_view prefix = std::string_view(b.block->code).substr(0, kChildPrefixBytes);
  auto [first, last] = std::equal_range(u.prefixes.begin(), u.prefixes.end(), prefix);
  if (first == last) return false;
  bool own = b.child_prefix == prefix;  // a block whose stem makes it its own child
  return last - first > (own ? 1 : 0);
}

// Marks `i` and every block below it; returns how many were not marked before.
std::size_t cover_below(const Unreached& u, std::size_t i, std::vector<bool>& covered) {
  std::size_t marked = 0;
  std::vector<std::size_t> stack = {i};
  while (!stack.empty()) {
    std::size_t at = stack.back();
    stack.pop_back();
    if (covered[at]) continue;
    covered[at] = true;
    ++marked;
    std::string_view prefix = u.blocks[at].child_prefix;
    if (prefix.empty()) continue;
    auto it = std::lower_bound(u.by_code.begin(), u.by_code.end(), prefix,
                               [](const auto& entry, std::string_view p) { return entry.first < p; });
    for (; it != u.by_code.end() && it->first.starts_with(prefix); ++it) {
      stack.push_back(it->second);
    }
  }
  return marked;
}

void report_unreached(const Unreached& u, std::size_t root, std::vector<bool>& covered, ReportList& out) {
  std::size_t below = cover_below(u, root, covered) - 1;
  const AuthorBlock& b = *u.blocks[root].block;
  Fault f = below == 0   ? Fault::kUnreachable
            : below == 1 ? Fault::kUnreachableWithOneBelow
                         : Fault::kUnreachableWithBelow;
  out.add(b.header, f, {quoted(b.code), std::to_string(below)});
}

}  // namespace

ReportList check_unreached(const Source& source, [[maybe_unused]] const Walk& walk, const Explained& explained) {
  ReportList out;
  if (!source.top) return out;
  Unreached u = unreached_blocks(source, explained);
  std::vector<bool> covered(u.blocks.size(), false);
  for (std::size_t i = 0; i < u.blocks.size(); ++i) {
    if (!has_unreached_parent(u, i)) report_unreached(u, i, covered, out);
  }
  // Blocks that are each other's parents, with no way in from outside.
  for (std::size_t i = 0; i < u.blocks.size(); ++i) {
    if (!covered[i]) report_unreached(u, i, covered, out);
  }
  return out;
}

}  // namespace dotmenu
