// The reach pass: the blocks that keys reach from the top block, walked as
// the browser would walk them, with each block's children, its up step and
// its title: the outline that --tree and --dot draw, and the set of reached
// blocks that the checker's later passes ask about.
#ifndef DOTMENU_CHECK_REACH_H_
#define DOTMENU_CHECK_REACH_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/prompt.h"
#include "check/probe.h"
#include "check/source.h"

namespace dotmenu {

/// The command that `key` is (one of kCommandKeys), or null when it is an ordinary key.
const CommandKey* command_key_of(unsigned char key);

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

/// Walks every path of keys from the top block of `source` (none: nothing
/// is reached), breadth first, as the browser would take each step, through
/// `probe` over the same document.
Reach reach_blocks(const Source& source, Probe& probe);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_REACH_H_
