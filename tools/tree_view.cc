/*
 * Draws the outline of reached blocks in two ways, both following indices into its block list. The
 * indented text is written by recursion from block 0, after a pass that marks which blocks keys
 * select. The digraph needs no such pass: it writes a box for each block first, then the edges
 * block by block.
 */
#include "tools/tree_view.h"

#include <map>
#include <vector>

#include "browser/startup.h"
#include "tools/text.h"

namespace dotmenu {

namespace {

constexpr char kIndent[] = "  ";

// Writes the outline depth first, each block once.
class TreeWriter {
 public:
  explicit TreeWriter(const Outline& outline)
      : outline_(outline), written_(outline.blocks.size(), false), selected_(outline.blocks.size(), false) {}

  std::string write() {
    if (outline_.blocks.empty()) return "";
    mark_selected(0);
    write_block(0, "", 0);
    return out_;
  }

 private:
  // A block is in the tree of keys when some key selects it; the others are
  // reached only by z, and stand under the first block that leads up to them.
  void mark_selected(std::size_t root) {
    std::vector<std::size_t> stack = {root};
    selected_[root] = true;
    while (!stack.empty()) {
      std::size_t at = stack.back();
      stack.pop_back();
      for (const auto& [key, child] : outline_.blocks[at].children) {
        if (!selected_[child]) stack.push_back(child);
        selected_[child] = true;
      }
    }
  }

  void write_block(std::size_t at, const std::string& key, int depth) {
    const ReachedBlock& b = outline_.blocks[at];
    for (int i = 0; i < depth; ++i) out_ += kIndent;
    if (!key.empty()) out_ += key + " ";
    out_ += escaped(b.code);
    if (!b.title.empty()) out_ += " " + shown(b.title, outline_.utf8);
    if (written_[at]) {
      out_ += " (above)\n";
      return;
    }
    out_ += "\n";
    // Set before the recursion: a block that is its own descendant then gets one "(above)" line
    // there instead of endless nesting.
    written_[at] = true;
    for (const auto& [k, child] : b.children) write_block(child, key_typed(k), depth + 1);
    // Runs after the children, which may have written the target already. A target that keys
    // select is left for its place under its parent.
    if (b.up_target && !selected_[*b.up_target] && !written_[*b.up_target]) {
      write_block(*b.up_target, key_typed(static_cast<unsigned char>(kConfigChars[kUpKey])), depth + 1);
    }
  }

  const Outline& outline_;
  std::vector<bool> written_;
  std::vector<bool> selected_;
  std::string out_;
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
  // Done after quoting, because `dot_string` would double the backslash added here. Code ABCDE
  // with title Main becomes "ABCDE\nMain", the break being two characters.
  for (char c : label) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

// Built from the index, so it needs no quoting and stays distinct even if two blocks share a code.
std::string node_name(std::size_t index) { return "b" + std::to_string(index); }

}  // namespace

std::string tree_text(const Outline& outline) { return TreeWriter(outline).write(); }

std::string dot_text(const Outline& outline, const std::string& name) {
  std::string out = "digraph " + dot_string(name) + " {\n  node [shape=box];\n";
  for (std::size_t i = 0; i < outline.blocks.size(); ++i) {
    out += "  " + node_name(i) + " [label=" + node_label(outline.blocks[i], outline.utf8) + "];\n";
  }
  std::map<std::string, std::string> missing;  // code -> node name
  for (std::size_t i = 0; i < outline.blocks.size(); ++i) {
    const ReachedBlock& b = outline.blocks[i];
    for (const auto& [key, child] : b.children) {
      out += "  " + node_name(i) + " -> " + node_name(child) + " [label=" + dot_string(key_typed(key)) + "];\n";
    }
    if (b.up != UpStep::kCode) continue;
    std::string target;
    if (b.up_target) {
      target = node_name(*b.up_target);
    } else if (auto [it, added] = missing.emplace(b.up_code, "m" + std::to_string(missing.size())); added) {
      target = it->second;
      ReachedBlock gone{b.up_code, "(missing)", {}, UpStep::kNoUpLine, "", std::nullopt};
      out += "  " + target + " [label=" + node_label(gone, false) + ", style=dashed, color=red, fontcolor=red];\n";
    } else {
      target = it->second;
    }
    out += "  " + node_name(i) + " -> " + target + " [style=dashed];\n";
  }
  return out + "}\n";
}

}  // namespace dotmenu
