// The check of one document: the browser's own routines are run over it
// (through a probe) and what they do is compared with what its author meant.
#ifndef DOTMENU_TOOLS_CHECKER_H_
#define DOTMENU_TOOLS_CHECKER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/diagnostics.h"
#include "tools/probe.h"

namespace dotmenu {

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

/// What the check of one document found.
struct CheckResult {
  std::vector<Diagnostic> diagnostics;  ///< in file order
  Outline outline;
};

/// What to report beyond the faults.
struct CheckOptions {
  bool pages = false;  ///< a note for every block whose text fills more than one page
};

/// Checks `document`, built by `read_document` or `make_document`.
CheckResult check_document(const std::vector<unsigned char>& document, const CheckOptions& options);

/// The result for a file that `read_document` refuses as too big.
CheckResult too_big_result();

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_CHECKER_H_
