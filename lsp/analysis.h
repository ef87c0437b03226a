// What the server knows of one version of a document: the editor's text,
// the bytes the browser would hold, the checker's result over them and the
// author's reading of its dot lines. Built once per version, then only read.
#ifndef DOTMENU_LSP_ANALYSIS_H_
#define DOTMENU_LSP_ANALYSIS_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/document_bytes.h"
#include "lsp/browser_view.h"
#include "check/checker.h"
#include "check/lines.h"
#include "check/structure.h"

namespace dotmenu {

class Analysis {
 public:
  /// Checks `text`, the bytes of the editor's text.
  explicit Analysis(std::string text);
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  /// The editor's text, whole.
  const std::string& text() const { return text_; }
  /// The text as the browser reads it: up to its first end marker.
  std::string_view browsed() const { return browsed_; }
  /// True when the text is too big for the browser to load: then nothing
  /// but the one report is known of it.
  bool too_big() const { return too_big_; }
  /// The bytes as the browser holds them (empty when too big).
  const DocumentBytes& document() const { return document_; }
  const CheckResult& check() const { return check_; }
  /// The lines of `browsed()`, by line feed, as the checker numbers them.
  const LineTable& lines() const { return lines_; }
  const Structure& structure() const { return structure_; }
  /// True when the browser shows the text as UTF-8.
  bool utf8() const { return utf8_; }
  /// The browser's routines over the document (null when it is too big).
  BrowserView* browser() const { return browser_.get(); }

  /// Where `find_block` finds `code`: the line feed before its header line.
  std::optional<std::size_t> find(std::string_view code) const;
  /// The child prefix the down step takes from the choice line whose line feed is at `feed`.
  std::string child_prefix_at(std::size_t feed) const;
  /// Where the up step that reads the up line whose line feed is at `feed` leads.
  UpTarget up_target_at(std::size_t feed) const;
  /// The child prefix that a key takes in the block whose header line's line
  /// feed is at `feed`, after its display; empty when the down step ends dotmenu.
  std::string block_prefix(std::size_t feed) const;
  /// Where z leads in that block, after its display.
  UpTarget block_up(std::size_t feed) const;
  /// Every key whose child code (`prefix` and the key) the search finds, and where.
  std::vector<std::pair<int, std::size_t>> children(std::string_view prefix) const;
  /// The title of the block whose header line's line feed is at `feed`, as
  /// --tree prints it: the first line of its text, from after its code up to
  /// where its display stops, that holds more than blanks; as the document holds it.
  std::string_view title_of(std::size_t feed) const;

  /// The line (numbered as `lines()` does) of the dot line whose line feed is at `feed`.
  std::size_t line_of_feed(std::size_t feed) const { return lines_.number_at(feed + 1); }
  /// The last line of block `b`: its up line, else the line before the next block's header line.
  std::size_t last_line_of(const AuthorBlock& b) const;

  /// The author's block whose header line is line `number`, or null.
  const AuthorBlock* block_with_header(std::size_t number) const;
  /// The author's block that holds line `number` (from its header line to
  /// the line before the next block's), or null before the first one.
  const AuthorBlock* block_holding(std::size_t number) const;

 private:
  std::string text_;
  bool too_big_;
  DocumentBytes document_;
  std::string_view browsed_;
  CheckResult check_;
  LineTable lines_;
  Structure structure_;
  bool utf8_ = false;
  std::unique_ptr<BrowserView> browser_;
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_ANALYSIS_H_
