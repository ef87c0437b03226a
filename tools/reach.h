// The reach pass: the blocks that keys reach from the top block, walked as
// the browser would walk them, with each block's children, its up step and
// its title: the outline that --tree and --dot draw, and the set of reached
// blocks that the checker's later passes ask about.
#ifndef DOTMENU_TOOLS_REACH_H_
#define DOTMENU_TOOLS_REACH_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/prompt.h"
#include "tools/probe.h"
#include "tools/structure.h"

namespace dotmenu {

/// The command that `key` is (one of kCommandKeys), or null when it is an ordinary key.
const CommandKey* command_key_of(unsigned char key);

/// Every code that `find_block` finds at a dot line, with where it finds it:
/// the only codes a step can lead to.
class CodeIndex {
 public:
  /// Asks `probe` for the code of every dot line of `structure` but the first
  /// line; `document` is the one `probe` runs over.
  CodeIndex(const DocumentBytes& document, const Structure& structure, Probe& probe);

  /// Calls `visit(key, feed)` for each code that begins with `prefix`, in
  /// byte order: its last byte, and the line feed `find_block` finds it at.
  template <typename Visit>
  void for_each_child(const std::string& prefix, Visit&& visit) const {
    for (auto it = codes_.lower_bound(prefix); it != codes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
      visit(static_cast<unsigned char>(it->first.back()), it->second);
    }
  }

 private:
  std::map<std::string, std::size_t> codes_;  // code -> the line feed in front of its header line
};

/// A block that the browser reaches by keys from the top block.
struct ReachedBlock {
  std::string code;   ///< its code
  std::string title;  ///< its first non-empty text line, as the document holds it, blanks trimmed
  std::vector<std::pair<unsigned char, std::size_t>> children;  ///< a key, and the index of the block it selects
  UpStep up = UpStep::kNoUpLine;                                ///< what z leads to
  std::string up_code;                                          ///< up is kCode: the code z looks for
  std::optional<std::size_t> up_target;  ///< up is kCode: that block's index; nullopt when it is missing
};

/// The blocks reached from the top block, the top block first; no blocks
/// when the document has no top block.
struct Outline {
  std::vector<ReachedBlock> blocks;
  bool utf8 = false;  ///< the browser shows the document as UTF-8
};

/// What the reach pass found.
struct Reach {
  Outline outline;                             ///< the reached blocks, in the order first met
  std::map<std::size_t, std::size_t> indices;  ///< line feed of a reached header line -> its index in `outline`

  /// Whether a path of keys reaches the block whose header line's line feed is at `feed`.
  bool reached(std::size_t feed) const { return indices.count(feed) != 0; }
};

/// Walks every path of keys from the block at line feed `top` (nullopt: the
/// document has no top block, and nothing is reached), breadth first, as the
/// browser would take each step. `text` is `document` up to its end marker.
Reach reach_blocks(std::optional<std::size_t> top, const DocumentBytes& document, std::string_view text, Probe& probe,
                   const CodeIndex& codes);

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_REACH_H_
