// Runs the browser's own routines over a document, through the driver, to
// learn what it does: where `find_block` finds a code, how `show_block`
// pages a block and where it stops, and what `step_down` and `step_up` make
// of the lines after it.
#ifndef DOTMENU_CHECK_PROBE_H_
#define DOTMENU_CHECK_PROBE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/driver.h"
#include "browser/state.h"
#include "check/quiet_console.h"

namespace dotmenu {

/// What the up step from a block leads to.
enum class UpStep { kCode, kTopMarker, kNoUpLine };

/// What the browser does with one block: the display, then each step.
struct BlockRun {
  int pages = 0;                       ///< screens the display clears
  std::vector<std::size_t> page_ends;  ///< where each full page stops: the byte before its last line feed, not shown
  std::size_t shown_end = 0;           ///< where the display leaves `text_pos`
  bool has_stem = false;               ///< the down step finds a choice line; else a key ends with "cant find .y code"
  std::size_t choice_feed = 0;         ///< has_stem: the line feed that opens that choice line
  std::string child_prefix;            ///< has_stem: "a" and the stem, the first four bytes of every child's code
  UpStep up = UpStep::kNoUpLine;       ///< kNoUpLine: "z" ends with "cant find code"
  std::size_t up_feed = 0;             ///< kCode, kTopMarker: the line feed that opens the up line the step reads
  std::string up_code;                 ///< kCode: the code that up line names
};

class Probe {
 public:
  /// Takes a document as `make_document` or `read_document` builds it.
  explicit Probe(DocumentBytes document);

  /// The code of the top block, as the browser starts with it.
  std::string top_code();
  /// Where `find_block` finds `code`: the line feed in front of its header line; nullopt when it does not.
  std::optional<std::size_t> find(const std::string& code);
  /// What the browser does with the block whose header line's line feed is at `feed`.
  const BlockRun& run(std::size_t feed);
  /// The first four bytes of every child code that the choice line whose line feed is at `feed` gives.
  std::string child_prefix_at(std::size_t feed);
  /// The code the up line whose line feed is at `feed` names; nullopt when it is the top marker.
  std::optional<std::string> up_code_at(std::size_t feed);

 private:
  // The first byte from `start` that `page`, shown from there, did not write.
  std::size_t page_end(std::size_t start, const std::string& page) const;
  // The browser's answer to `key` at the prompt with the display left at `position`.
  RunEnd step_from(std::size_t position, int key);
  void take_down_step(BlockRun& r);
  void take_up_step(BlockRun& r);

  QuietConsole console_;
  Browser browser_;
  Driver driver_;
  std::unordered_map<std::string, std::optional<std::size_t>> found_;
  // The runs are kept where they are made: `run` hands out references to them.
  std::unordered_map<std::size_t, BlockRun> runs_;
};

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_PROBE_H_
