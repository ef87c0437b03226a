#include "check/family_checks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "browser/navigation.h"
#include "browser/prompt.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// A report lists this many shared children, and counts the rest.
constexpr std::size_t kListedChildren = 4;

// A child a key selects: the key, and the line feed of its header line.
using Child = std::pair<unsigned char, std::size_t>;

// The key that selects the child whose code is `code`: its last byte.
unsigned char key_of(const IndexedCode& c) { return static_cast<unsigned char>(c.code.back()); }

// The children a key selects under `prefix`, in byte order.
std::vector<Child> selectable_children(const Source& s, const std::string& prefix) {
  std::vector<Child> children;
  for (const IndexedCode& c : s.walk.with_prefix(prefix)) {
    if (command_key_of(key_of(c)) == nullptr) children.emplace_back(key_of(c), c.feed);
  }
  return children;
}

// The run of `b` when `find_block` finds it at its own header line and the
// down step takes the choice line written for it; else null (a fault of its
// own says where its keys lead).
const WalkedBlock* parent_run(const Source& s, const AuthorBlock& b) {
  const WalkedBlock* r = s.run_of(b);
  if (r == nullptr || b.choice == 0) return nullptr;
  if (r->down.kind != StepKind::kCode || s.line_of_feed(r->down.feed) != b.choice) return nullptr;
  return r;
}

// The block whose own header line is where `find_block` finds the line feed
// `feed`, or null.
const AuthorBlock* block_found_at(const Source& s, std::size_t feed) {
  std::size_t line = s.line_of_feed(feed);
  const std::vector<AuthorBlock>& blocks = s.structure.blocks;
  auto b = std::lower_bound(blocks.begin(), blocks.end(), line,
                            [](const AuthorBlock& block, std::size_t header) { return block.header < header; });
  if (b == blocks.end() || b->header != line || s.own_feed(*b) != feed) return nullptr;
  return &*b;
}

// Where z leads from the block whose run is `r`, in a few words.
std::string where_z_leads(const Source& s, const WalkedBlock& r) {
  switch (r.up.kind) {
    case StepKind::kNone:
      return "z ends dotmenu with \"cant find code\"";
    case StepKind::kTopMarker:
      return "z ends dotmenu";
    case StepKind::kCode:
      break;
  }
  if (s.find(r.up.code)) return "z goes to block " + quoted(r.up.code);
  return "z looks for the missing block " + quoted(r.up.code);
}

// The first few of `children`, each with its key and where z leads from it.
std::string children_text(const Source& s, const Walk& walk, const std::vector<Child>& children) {
  std::string text;
  std::size_t listed = std::min(children.size(), kListedChildren);
  for (std::size_t i = 0; i < listed; ++i) {
    const auto& [key, feed] = children[i];
    if (i > 0) text += ", ";
    text += quoted(s.code_at(feed)) + " (key " + key_typed(key) + "; " + where_z_leads(s, *walk.block_at(feed)) + ")";
  }
  if (listed < children.size()) text += ", and " + std::to_string(children.size() - listed) + " more";
  return text;
}

// The child at `child_feed`, which key `key` selects from `parent`.
void check_child(const Source& s, const AuthorBlock& parent, unsigned char key, std::size_t child_feed,
                 std::vector<bool>& checked, Findings& out) {
  std::size_t line = s.line_of_feed(child_feed);
  const DotLine* d = s.structure.dot_at(line);
  if (d == nullptr || d->role != DotRole::kHeader || checked[line]) return;
  checked[line] = true;
  const CommandKey* c = command_key_of(key);
  if (c == nullptr && key != kCodeKey) return;
  std::string child = quoted(s.code_at(child_feed));
  // At the key that ends the child's code, unless a line end cut the code
  // short and the key stands on a later line.
  std::size_t at = child_feed + kSearchKeyLetter;
  std::size_t column = s.lines.number_at(at) == line ? s.lines.column_at(at) : kLineColumn;
  if (c != nullptr) {
    out.explained.headers.insert(line);
    out.reports.add(line, Fault::kNoKeySelects, {child, quoted(parent.code), c->why}, column);
  } else if (key == kCodeKey) {
    out.reports.add(line, Fault::kSelectedByTwoKeys, {child, quoted(parent.code)}, column);
  }
}

void check_leads_back(const Source& s, const Walk& walk, const AuthorBlock& parent, std::size_t parent_feed,
                      const Child& selected, ReportList& out) {
  const auto& [key, child_feed] = selected;
  const AuthorBlock* child = block_found_at(s, child_feed);
  if (child == nullptr || child->up == 0) return;
  const WalkedBlock& r = *walk.block_at(child_feed);
  // A child whose z takes some other up line has a fault of its own.
  if (r.up.kind != StepKind::kCode || s.line_of_feed(r.up.feed) != child->up) return;
  std::optional<std::size_t> target = s.find(r.up.code);
  if (!target || target == parent_feed) return;
  out.add(child->up, Fault::kUpLeadsElsewhere,
          {quoted(child->code), quoted(r.up.code), quoted(parent.code), "\"" + key_typed(key) + "\""}, kNameColumn);
}

// The blocks `parents` (two or more make a fault) whose choice lines give one prefix, in line order.
template <typename Parent>
void check_shared_stem(const Source& s, const Walk& walk, std::span<const Parent> parents, SharedStems& out) {
  if (parents.size() < 2) return;
  const std::string prefix(parents.front().prefix);
  std::vector<Child> children = selectable_children(s, prefix);
  if (children.empty()) return;
  for (const Child& child : children) out.children.insert(child.second);
  std::string stem = quoted(prefix.substr(1));
  std::string list = children_text(s, walk, children);
  const Parent& first = parents.front();
  for (std::size_t i = 1; i < parents.size(); ++i) {
    const Parent& p = parents[i];
    out.reports.add(p.choice, Fault::kSharedStem, {quoted(p.block->code), stem, quoted(first.block->code), list},
                    kNameColumn);
    if (i != 1) continue;
    out.reports.add_note_to_last(first.choice, Fault::kSharedStemFirst,
                                 {quoted(first.block->code), stem, quoted(p.block->code), std::to_string(p.choice)},
                                 kNameColumn);
  }
}

}  // namespace

Findings check_children(const Source& source, const Walk& walk) {
  Findings out;
  std::vector<bool> checked(source.lines.count() + 2, false);  // for each line: a child's header line already checked
  for (const AuthorBlock& parent : source.structure.blocks) {
    const WalkedBlock* run = source.run_of(parent);
    if (run == nullptr) continue;
    const WalkedBlock& r = *run;
    if (r.down.kind != StepKind::kCode) continue;
    for (const IndexedCode& c : walk.with_prefix(r.down.code)) {
      check_child(source, parent, key_of(c), c.feed, checked, out);
    }
  }
  return out;
}

SharedStems check_shared_stems(const Source& source, const Walk& walk) {
  SharedStems out;
  // Each choice line that gives a child prefix, with its block, by prefix and then in line order.
  struct Parent {
    std::string_view prefix;
    std::size_t choice;
    const AuthorBlock* block;
    // The four bytes of `prefix` as one number, the first highest, above the
    // choice line's number: sorted by the bytes, then in line order.
    std::uint64_t order;
  };
  std::vector<Parent> parents;
  parents.reserve(source.structure.blocks.size());
  for (const AuthorBlock& b : source.structure.blocks) {
    const WalkedBlock* r = parent_run(source, b);
    if (r == nullptr) continue;
    std::uint64_t key = 0;
    for (char c : r->down.code) key = key << 8 | static_cast<unsigned char>(c);
    parents.push_back({r->down.code, b.choice, &b, key << 32 | b.choice});
  }
  std::sort(parents.begin(), parents.end(), [](const Parent& a, const Parent& b) { return a.order < b.order; });
  for (auto group = parents.begin(); group != parents.end();) {
    auto end = std::find_if(group, parents.end(), [&](const Parent& p) { return p.prefix != group->prefix; });
    // A pointer and a count, which every standard library's span takes.
    check_shared_stem(source, walk, std::span<const Parent>(&*group, static_cast<std::size_t>(end - group)), out);
    group = end;
  }
  return out;
}

ReportList check_up_lines_lead_back(const Source& source, const Walk& walk, const std::set<std::size_t>& shared) {
  ReportList out;
  for (const AuthorBlock& parent : source.structure.blocks) {
    const WalkedBlock* r = parent_run(source, parent);
    if (r == nullptr) continue;
    std::size_t parent_feed = *parent.feed;
    for (const IndexedCode& c : walk.with_prefix(r->down.code)) {
      if (command_key_of(key_of(c)) != nullptr) continue;
      if (c.feed != parent_feed && shared.count(c.feed) == 0) {
        check_leads_back(source, walk, parent, parent_feed, {key_of(c), c.feed}, out);
      }
    }
  }
  return out;
}

}  // namespace dotmenu
