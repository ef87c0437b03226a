// The two pictures of the tree that the browser reaches: an indented outline
// for reading, and a Graphviz digraph for drawing. Both are written piece by
// piece as they are made, so that no document makes a picture held whole.
#ifndef DOTMENU_CHECK_TREE_VIEW_H_
#define DOTMENU_CHECK_TREE_VIEW_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "browser/walk.h"

namespace dotmenu {

/// Where a picture goes.
class TextSink {
 public:
  virtual ~TextSink() = default;
  /// Takes the next piece of the picture.
  virtual void write(std::string_view text) = 0;
};

/// A block's later reaches are each marked "(above)" up to this many; a
/// block reached more often is listed once, with the count of the others.
inline constexpr int kMarkedReaches = 1;
/// Deeper lines of the outline begin with their depth instead of indentation.
inline constexpr int kIndentedDepth = 8;

/// One line of the outline, before it is written.
struct TreeEntry {
  std::size_t block;    ///< the index in the outline of the block it lists
  int depth;            ///< 0 for the top block, one more for each level below
  int key;              ///< the key that reaches it there ("z" for an up line), or -1 for the top block
  bool above;           ///< the block is listed above already: "(above)"
  int other_reaches;    ///< more than `kMarkedReaches`: listed here only, "(N other reaches)"; else 0
};

/// Calls `visit` with each line of the outline that `write_tree` writes, in its order.
void walk_tree(const Outline& outline, const std::function<void(const TreeEntry&)>& visit);

/// Writes the outline: the top block's code and title on the first line,
/// then each block a key selects, indented two blanks a level below its
/// parent (past `kIndentedDepth` levels, "[DEPTH] " instead), as "KEY CODE
/// TITLE"; a block reached only by "z" stands under the block whose up line
/// leads there, with the key "z". A block met again shows "(above)" there,
/// or, when it has more than `kMarkedReaches` other reaches, is listed only
/// where it is met first, followed by "(N other reaches)".
void write_tree(const Outline& outline, TextSink& out);

/// Writes a digraph named `name` (as `safe_name` shows it): one box per
/// block, labelled with its code and title; a solid edge labelled with the
/// key for each child, a dashed edge for each up line, and a red dashed box
/// for each block an up line names that is missing.
void write_dot(const Outline& outline, const std::string& name, TextSink& out);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_TREE_VIEW_H_
