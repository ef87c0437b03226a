// What the server knows of one version of a document: the editor's text,
// held once as the browser would hold its bytes; the document's walk (what
// the browser does with every block and line, and the reach); the checker's
// reading of its dot lines and its reports. Built once per version, then
// only read: no request but a hover runs the browser again.
#ifndef DOTMENU_LSP_ANALYSIS_H_
#define DOTMENU_LSP_ANALYSIS_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/code_index.h"
#include "browser/document_bytes.h"
#include "browser/walk.h"
#include "check/diagnostics.h"
#include "check/lines.h"
#include "check/source.h"
#include "check/structure.h"

namespace dotmenu {

class Analysis {
 public:
  /// Checks `text`, the bytes of the editor's text.
  explicit Analysis(std::string text);
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  /// The editor's text, whole.
  std::string_view text() const;
  /// The text as the browser reads it: up to its first end marker (empty when too big).
  std::string_view browsed() const { return walk_.text(); }
  /// True when the text is too big for the browser to load: then nothing
  /// but the one report is known of it.
  bool too_big() const { return too_big_; }
  /// The checker's reports, in file order.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  /// What the browser does with the document.
  const Walk& walk() const { return walk_; }
  /// The lines of `browsed()`, by line feed, as the checker numbers them.
  const LineTable& lines() const { return source_.lines; }
  /// The author's reading of `browsed()`.
  const Structure& structure() const { return source_.structure; }
  /// True when the browser shows the text as UTF-8.
  bool utf8() const { return walk_.utf8(); }

  /// The line (numbered as `lines()` does) of the dot line whose line feed is at `feed`.
  std::size_t line_of_feed(std::size_t feed) const { return lines().number_at(feed + 1); }
  /// The last line of block `b`: its up line, else the line before the next block's header line.
  std::size_t last_line_of(const AuthorBlock& b) const;
  /// The author's block whose header line is line `number`, or null.
  const AuthorBlock* block_with_header(std::size_t number) const;
  /// The author's block that holds line `number` (from its header line to
  /// the line before the next block's), or null before the first one.
  const AuthorBlock* block_holding(std::size_t number) const;

  /// Calls `visit(b, w)` for every author's block `b` that the browser shows
  /// at its own header line, with the walk's record `w` of it, in file order.
  template <typename Visit>
  void for_each_shown_block(Visit&& visit) const {
    for (const AuthorBlock& b : structure().blocks) {
      const WalkedBlock* w = b.feed ? walk_.block_at(*b.feed) : nullptr;
      if (w != nullptr) visit(b, *w);
    }
  }

  /// Where `find_block` finds `code`: the line feed before its dot line.
  std::optional<std::size_t> find(std::string_view code) const;
  /// The down step from the choice line whose line feed is at `feed`, as the block that reads it takes it.
  Step choice_step_at(std::size_t feed) const { return walk_.step_from_choice_line(feed); }
  /// The child prefix that step gives ("a" and the stem), or "" when it gives none.
  std::string child_prefix_at(std::size_t feed) const;
  /// The up step from the up line whose line feed is at `feed`, as the block that reads it takes it.
  Step up_step_at(std::size_t feed) const { return walk_.step_from_up_line(feed); }
  /// The child prefix that a key takes in the block whose header line's line
  /// feed is at `feed`, after its display; "" when the key ends dotmenu or
  /// the browser never shows the block there.
  std::string block_prefix(std::size_t feed) const;
  /// Every key that selects a child whose code begins with `prefix` (command
  /// keys never select), and where the child is found, in byte order.
  std::vector<std::pair<unsigned char, std::size_t>> children(std::string_view prefix) const {
    return walk_.children(prefix);
  }
  /// Every code that begins with `prefix` and that the search finds, by its
  /// last byte, with where: the children above and the blocks a command key
  /// would select if it selected, which a stem's definition and hover name too.
  std::vector<std::pair<unsigned char, std::size_t>> codes_with_prefix(std::string_view prefix) const;
  /// The title of the block whose header line's line feed is at `feed`, as
  /// --tree prints it, as the document holds it; a block that dotmenu never
  /// shows there (a code found earlier) is titled by its header line alone.
  std::string_view title_of(std::size_t feed) const;
  /// The first screen of that block, as dotmenu draws it (see lsp/block_screen.h).
  std::vector<std::string> first_screen(std::size_t feed) const;

 private:
  DocumentBytes text_;     // the editor's text, then end markers: the one copy of its bytes
  std::size_t length_;     // the bytes of the editor's text
  bool too_big_;
  CodeIndex codes_;        // over the text, or over no document when it is too big
  Walk walk_;
  Source source_;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_ANALYSIS_H_
