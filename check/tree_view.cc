#include "check/tree_view.h"

#include <algorithm>
#include <map>
#include <vector>

#include "browser/prompt.h"
#include "browser/startup.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

constexpr char kIndent[] = "  ";

// Writes the outline depth first, each block once, with a stack of its own
// instead of recursion, so that a chain of thousands of blocks is no risk.
class TreeWalker {
 public:
  TreeWalker(const Outline& outline, const std::function<void(const TreeEntry&)>& visit)
      : outline_(outline),
        write_(visit),
        written_(outline.blocks.size(), false),
        selected_(outline.blocks.size(), false),
        reaches_(outline.blocks.size(), 0) {}

  void write() {
    if (outline_.blocks.empty()) return;
    count_reaches();
    // A block that keys select only from blocks the outline never lists (its
    // own key, or blocks that select each other and that only z reaches)
    // stands, like one that no key selects, under the first block that leads
    // up to it. Walks that write nothing find such blocks.
    const std::function<void(const TreeEntry&)> nothing = [](const TreeEntry&) {};
    while (walk(nothing) && take_unlisted_as_unselected()) {
    }
    walk(write_);
  }

 private:
  // A block in the outline whose children are being written.
  struct Frame {
    std::size_t block;
    int depth;
    std::size_t next_child = 0;  // the index in `children` of the next one to write
    bool up_done = false;        // the block only z reaches from here is written or not due
  };

  // How many keys select each block; a block that no key selects is reached
  // only by z, and stands under the first block that leads up to it.
  void count_reaches() {
    selected_[0] = true;
    for (const ReachedBlock& b : outline_.blocks) {
      for (const auto& [key, child] : b.children) {
        selected_[child] = true;
        ++reaches_[child];
      }
    }
    // The top block stands first without a key selecting it there.
    ++reaches_[0];
  }

  // Walks the outline from the top block, giving each line to `visit`;
  // true when some block was left out.
  bool walk(const std::function<void(const TreeEntry&)>& visit) {
    visit_ = &visit;
    written_.assign(outline_.blocks.size(), false);
    enter(0, -1, 0);
    while (!stack_.empty()) step();
    return std::find(written_.begin(), written_.end(), false) != written_.end();
  }

  // Takes every block the last walk left out for one that no key selects;
  // false when there was none to take.
  bool take_unlisted_as_unselected() {
    bool taken = false;
    for (std::size_t i = 0; i < written_.size(); ++i) {
      if (written_[i] || !selected_[i]) continue;
      selected_[i] = false;
      taken = true;
    }
    return taken;
  }

  // Writes the next line under the frame on top of the stack, or leaves it.
  void step() {
    Frame& f = stack_.back();
    const ReachedBlock& b = outline_.blocks[f.block];
    if (f.next_child < b.children.size()) {
      const auto& [key, child] = b.children[f.next_child++];
      return enter(child, key, f.depth + 1);
    }
    if (!f.up_done) {
      f.up_done = true;
      if (b.up_target && !selected_[*b.up_target] && !written_[*b.up_target]) {
        return enter(*b.up_target, kUpKeyCode, f.depth + 1);
      }
    }
    stack_.pop_back();
  }

  // Lists block `at` where `key` reaches it, and opens its children when
  // it is met for the first time.
  void enter(std::size_t at, int key, int depth) {
    int others = reaches_[at] - 1;
    if (written_[at] && others > kMarkedReaches) return;  // counted where it is listed
    if (written_[at]) return (*visit_)({at, depth, key, true, 0});
    (*visit_)({at, depth, key, false, others > kMarkedReaches ? others : 0});
    written_[at] = true;
    stack_.push_back({at, depth});
  }

  const Outline& outline_;
  const std::function<void(const TreeEntry&)>& write_;  // where the outline's lines go
  const std::function<void(const TreeEntry&)>* visit_ = nullptr;  // where the current walk's lines go
  std::vector<bool> written_;
  std::vector<bool> selected_;
  std::vector<int> reaches_;  // how many places the outline could list each block
  std::vector<Frame> stack_;
};

// `text` inside a DOT double-quoted string.
std::string dot_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string node_label(const ReachedBlock& b, bool utf8) {
  std::string label = dot_string(escaped(b.code) + (b.title.empty() ? "" : "\n" + shown(b.title, utf8)));
  // DOT reads the two characters backslash and "n" as a line break.
  std::string out;
  for (char c : label) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

std::string node_name(std::size_t index) { return "b" + std::to_string(index); }

// The indentation of a line at `depth`, or its depth as a number.
std::string lead(int depth) {
  if (depth > kIndentedDepth) return "[" + std::to_string(depth) + "] ";
  std::string indent;
  for (int i = 0; i < depth; ++i) indent += kIndent;
  return indent;
}

}  // namespace

void walk_tree(const Outline& outline, const std::function<void(const TreeEntry&)>& visit) {
  TreeWalker(outline, visit).write();
}

void write_tree(const Outline& outline, TextSink& out) {
  walk_tree(outline, [&](const TreeEntry& e) {
    std::string line = lead(e.depth);
    if (e.key >= 0) line += key_typed(static_cast<unsigned char>(e.key)) + " ";
    const ReachedBlock& b = outline.blocks[e.block];
    line += escaped(b.code);
    if (!b.title.empty()) line += " " + shown(b.title, outline.utf8);
    if (e.above) line += " (above)";
    if (e.other_reaches > 0) line += " (" + std::to_string(e.other_reaches) + " other reaches)";
    out.write(line + "\n");
  });
}

void write_dot(const Outline& outline, const std::string& name, TextSink& out) {
  out.write("digraph " + dot_string(safe_name(name)) + " {\n  node [shape=box];\n");
  for (std::size_t i = 0; i < outline.blocks.size(); ++i) {
    out.write("  " + node_name(i) + " [label=" + node_label(outline.blocks[i], outline.utf8) + "];\n");
  }
  std::map<std::string, std::string> missing;  // code -> node name
  for (std::size_t i = 0; i < outline.blocks.size(); ++i) {
    const ReachedBlock& b = outline.blocks[i];
    for (const auto& [key, child] : b.children) {
      out.write("  " + node_name(i) + " -> " + node_name(child) + " [label=" + dot_string(key_typed(key)) + "];\n");
    }
    if (b.up.kind != StepKind::kCode) continue;
    std::string target;
    if (b.up_target) {
      target = node_name(*b.up_target);
    } else if (auto [it, added] = missing.emplace(b.up.code, "m" + std::to_string(missing.size())); added) {
      target = it->second;
      ReachedBlock gone;
      gone.code = b.up.code;
      gone.title = "(missing)";
      out.write("  " + target + " [label=" + node_label(gone, false) + ", style=dashed, color=red, fontcolor=red];\n");
    } else {
      target = it->second;
    }
    out.write("  " + node_name(i) + " -> " + target + " [style=dashed];\n");
  }
  out.write("}\n");
}

}  // namespace dotmenu
