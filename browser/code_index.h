// Where the search finds every code, found in one pass: for the five bytes
// after each line feed and ".", the first dot line at which `find_block`
// finds them. A program that asks for many codes asks the index instead of
// searching the whole document once for each.
#ifndef DOTMENU_BROWSER_CODE_INDEX_H_
#define DOTMENU_BROWSER_CODE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/document_bytes.h"

namespace dotmenu {

/// A code that some dot line holds, and the line feed in front of the first such line.
struct IndexedCode {
  std::string_view code;  ///< the five bytes after the ".", in the document
  std::size_t feed;       ///< where `find_block` finds them: it leaves `text_pos` here
};

class CodeIndex {
 public:
  /// Indexes `document`, as `make_document` or `read_document` builds it,
  /// in one pass: every dot line, of any kind, whose line feed, "." and code
  /// lie wholly before the end marker. The index shows the codes where
  /// `document` holds them, so `document` must outlive it and stay unchanged.
  explicit CodeIndex(const DocumentBytes& document);

  /// Where `find_block` finds `code`: the line feed in front of its dot line,
  /// or `kNoDotLine` when the search reaches the end marker first.
  std::size_t find(std::string_view code) const;

  /// Every indexed code that begins with `prefix`, in byte order.
  std::span<const IndexedCode> with_prefix(std::string_view prefix) const;

 private:
  std::vector<IndexedCode> codes_;   // in byte order of the code, one entry for each code
  std::vector<std::uint64_t> keys_;  // for each of `codes_`, its bytes as one number, the first byte highest
};

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_CODE_INDEX_H_
