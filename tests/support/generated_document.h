// Generated documents for the benchmarks: a tree of menu blocks that fills
// a given number of bytes, and a walk of keys over it.
#ifndef DOTMENU_TESTS_SUPPORT_GENERATED_DOCUMENT_H_
#define DOTMENU_TESTS_SUPPORT_GENERATED_DOCUMENT_H_

#include <cstddef>
#include <string>
#include <vector>

namespace dotmenu {

/// One block of a generated document.
struct GeneratedBlock {
  std::string code;             ///< the five code bytes
  int parent = -1;              ///< index of the block "z" leads to; -1 for the top block
  std::vector<int> children;    ///< indexes of the blocks keys "a", "b", "c" lead to
};

/// A generated document and the tree of blocks in it.
struct GeneratedDocument {
  std::string text;                    ///< the document, exactly as many bytes as asked for
  std::vector<GeneratedBlock> blocks;  ///< in the order they stand in `text`, the top block first
};

/// A tree of blocks, breadth first, each with a title, 8 to 14 lines of text
/// in CR LF form, a choice line and an up line, up to three children each,
/// filled out with text that no scan stops at to exactly `size` bytes.
GeneratedDocument generate_document(std::size_t size);

/// A top block, then dot lines that each hold a code of their own, filled
/// out to exactly `size` bytes: with `blocks`, each header line is followed
/// by a choice line and by an up line that names a block not in the
/// document; without, every line is a header line. No search for one code
/// stops early in either, so they show what a search per code would cost.
std::string generate_distinct_dot_lines(std::size_t size, bool blocks);

/// One block with `lines` lines of text, then its choice and up lines.
std::string generate_long_block(int lines);

/// `count` keys of a random walk over `doc` from the top block: a child's
/// key or "z", never "z" at the top block, so the walk never ends early.
std::string generate_walk(const GeneratedDocument& doc, int count);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_GENERATED_DOCUMENT_H_
