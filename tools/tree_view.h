// The two pictures of the tree that the browser reaches: an indented outline
// for reading, and a Graphviz digraph for drawing.
#ifndef DOTMENU_TOOLS_TREE_VIEW_H_
#define DOTMENU_TOOLS_TREE_VIEW_H_

#include <string>

#include "tools/reach.h"

namespace dotmenu {

/// The outline: the top block's code and title on the first line, then each
/// block a key selects, indented two blanks a level below its parent, as
/// "KEY CODE TITLE"; a block reached only by "z" stands under the block whose
/// up line leads there, with the key "z"; a block met again shows "(above)".
std::string tree_text(const Outline& outline);

/// A digraph named `name`: one box per block, labelled with its code and
/// title; a solid edge labelled with the key for each child, a dashed edge
/// for each up line, and a red dashed box for each block an up line names
/// that is missing.
std::string dot_text(const Outline& outline, const std::string& name);

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_TREE_VIEW_H_
