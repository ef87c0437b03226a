// The document as the checker's passes read it: its bytes and lines, the
// author's reading of it, and where the browser's search finds each code.
// Every dot line is named by the line feed in front of it, as the search
// and the steps name it.
#ifndef DOTMENU_CHECK_SOURCE_H_
#define DOTMENU_CHECK_SOURCE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/code_index.h"
#include "browser/document_bytes.h"
#include "browser/walk.h"
#include "check/lines.h"
#include "check/structure.h"

namespace dotmenu {

struct Source {
  /// Reads the document of `walk`, which must outlive the source.
  explicit Source(const Walk& walk);

  /// The number of the dot line whose line feed is at `feed`.
  std::size_t line_of_feed(std::size_t feed) const { return lines.line_after(feed); }
  /// The five bytes after the "." of the dot line whose line feed is at
  /// `feed`; they may run past the end marker, into the bytes behind it.
  std::string code_at(std::size_t feed) const;
  /// Where `find_block` finds `code`: the line feed in front of that dot line.
  std::optional<std::size_t> find(std::string_view code) const;
  /// The line feed of `b`'s header line when `find_block` finds `b` there;
  /// nullopt for one it never finds (the first line, a later code, a code
  /// cut short by the end).
  std::optional<std::size_t> own_feed(const AuthorBlock& b) const;
  /// The walk's record of `b` when `find_block` finds `b` at its own header
  /// line; else null.
  const WalkedBlock* run_of(const AuthorBlock& b) const;

  const Walk& walk;                ///< what the browser does with the document
  const DocumentBytes& document;
  std::string_view text;           ///< the document up to its end marker
  LineTable lines;                 ///< `text` split at its line feeds
  Structure structure;             ///< the author's reading of `text`
  const CodeIndex& codes;          ///< where the search finds every code
  std::string top_code;            ///< the code of the top block
  std::optional<std::size_t> top;  ///< the line feed in front of the top block's header line
  bool utf8;                       ///< the browser shows the document as UTF-8

 private:
  std::vector<const WalkedBlock*> runs_;  // `run_of` each of `structure.blocks`
};

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_SOURCE_H_
