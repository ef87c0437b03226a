#include "tools/unreached.h"

#include <map>
#include <string>
#include <vector>

#include "browser/navigation.h"
#include "tools/text.h"

namespace dotmenu {

namespace {

// The blocks no key reaches, and who is whose parent among them.
struct Unreached {
  struct Block {
    const AuthorBlock* block;
    std::string child_prefix;  // empty when its down step finds no choice line
  };
  std::vector<Block> blocks;
  std::map<std::string, std::size_t> by_code;  // code -> index in `blocks`
  std::map<std::string, int> parents_of;       // child prefix -> how many of `blocks` give it
};

Unreached unreached_blocks(const Source& s, Probe& probe, const Reach& reach, const Explained& explained) {
  Unreached u;
  for (const AuthorBlock& b : s.structure.blocks) {
    std::optional<std::size_t> feed = s.own_feed(b);
    if (!feed || reach.reached(*feed) || explained.covers(b)) continue;
    const BlockRun& r = probe.run(*feed);
    u.by_code.emplace(b.code, u.blocks.size());
    u.blocks.push_back({&b, r.has_stem ? r.child_prefix : std::string()});
    if (r.has_stem) ++u.parents_of[r.child_prefix];
  }
  return u;
}

bool has_unreached_parent(const Unreached& u, std::size_t i) {
  const Unreached::Block& b = u.blocks[i];
  auto it = u.parents_of.find(b.block->code.substr(0, kChildPrefixBytes));
  if (it == u.parents_of.end()) return false;
  bool own = b.child_prefix == it->first;  // a block whose stem makes it its own child
  return it->second > (own ? 1 : 0);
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
    const std::string& prefix = u.blocks[at].child_prefix;
    if (prefix.empty()) continue;
    for (auto it = u.by_code.lower_bound(prefix);
         it != u.by_code.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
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

ReportList check_unreached(const Source& source, Probe& probe, const Reach& reach, const Explained& explained) {
  ReportList out;
  if (!source.top) return out;
  Unreached u = unreached_blocks(source, probe, reach, explained);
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
